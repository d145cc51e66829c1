#include "session/UConvertFactories.h"

#include "app/UAppObjects.h"
#include "platform/os/UErrors.h"

// The application object publishes its factories once, in AppObjects; this is a view of them.
void PublishConvertFactories(const TConvertFactories& factories) {
    TAppObjects& objects = AppObjects();
    objects.SourceFactory = factories.Source;
    objects.SourceConvertFactory = factories.SourceConvert;
    objects.DestFactory = factories.Dest;
    objects.DestConvertFactory = factories.DestConvert;
}

const TConvertFactories& ConvertFactories() {
    static TConvertFactories current;
    const TAppObjects& objects = AppObjects();
    current = {objects.SourceFactory, objects.SourceConvertFactory, objects.DestFactory, objects.DestConvertFactory};
    if (!current.Source || !current.SourceConvert || !current.Dest || !current.DestConvert)
        throw EError("Source and destination databases are not set up");
    return current;
}
