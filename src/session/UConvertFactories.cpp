#include "session/UConvertFactories.h"

#include "app/UAppObjects.h"
#include "platform/os/UErrors.h"

TConvertFactories ConvertFactories() {
    const TAppObjects& published = AppObjects();
    TConvertFactories factories{published.SourceFactory, published.SourceConvertFactory, published.DestFactory,
                                published.DestConvertFactory};
    if (!factories.Source || !factories.SourceConvert || !factories.Dest || !factories.DestConvert)
        throw EError("Source and destination databases are not set up");
    return factories;
}
