#include "session/UConvertFactories.h"

#include "platform/os/UErrors.h"

namespace {
TConvertFactories Published;
}

void PublishConvertFactories(const TConvertFactories& factories) { Published = factories; }

const TConvertFactories& ConvertFactories() {
    if (!Published.Source || !Published.SourceConvert || !Published.Dest || !Published.DestConvert)
        throw EError("Source and destination databases are not set up");
    return Published;
}
