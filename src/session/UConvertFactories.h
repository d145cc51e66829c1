#pragma once
// The source and destination databases of the running application, as the application object
// publishes them. Option objects created by name find their databases here.
#include "base/UAppObjects.h"

// The published objects (or those of the calling thread's TThreadConvertFactories); fails with
// "Source and destination databases are not set up" before the four database factories are published.
const TAppObjects& ConvertFactories();

// While it lives, ConvertFactories() on the creating thread gives `objects` instead: a lane of a
// parallel run works on connections of its own. Not owned; scopes nest.
class TThreadConvertFactories {
  public:
    explicit TThreadConvertFactories(const TAppObjects& objects);
    ~TThreadConvertFactories();
    TThreadConvertFactories(const TThreadConvertFactories&) = delete;
    TThreadConvertFactories& operator=(const TThreadConvertFactories&) = delete;

  private:
    const TAppObjects* FOuter;
};
