#include "session/UConvertFactories.h"

#include "platform/os/UErrors.h"

namespace {

thread_local const TAppObjects* ThreadObjects = nullptr;

}  // namespace

const TAppObjects& ConvertFactories() {
    const TAppObjects& published = ThreadObjects ? *ThreadObjects : AppObjects();
    if (!published.SourceFactory || !published.SourceConvertFactory || !published.DestFactory ||
        !published.DestConvertFactory)
        throw EError("Source and destination databases are not set up");
    return published;
}

TThreadConvertFactories::TThreadConvertFactories(const TAppObjects& objects) : FOuter(ThreadObjects) {
    ThreadObjects = &objects;
}

TThreadConvertFactories::~TThreadConvertFactories() {
    ThreadObjects = FOuter;
}
