#include "session/UConvertFactories.h"

#include "platform/os/UErrors.h"

const TAppObjects& ConvertFactories() {
    const TAppObjects& published = AppObjects();
    if (!published.SourceFactory || !published.SourceConvertFactory || !published.DestFactory ||
        !published.DestConvertFactory)
        throw EError("Source and destination databases are not set up");
    return published;
}
