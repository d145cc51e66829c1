#include "base/UAppObjects.h"

TAppObjects& AppObjects() {
    static TAppObjects objects;
    return objects;
}
