#pragma once
// The source and destination databases of the running application, as the application object
// publishes them. Option objects created by name find their databases here.
#include "base/UAppObjects.h"

// The published objects; fails with "Source and destination databases are not set up" before the
// four database factories are published.
const TAppObjects& ConvertFactories();
