#include "app/UAppObjects.h"

TAppObjects& AppObjects() {
    static TAppObjects objects;
    return objects;
}
