#pragma once
// TPreparedValue: a column's value as a database writer makes it from the value's text, apart from
// the row it belongs to, so that work can run ahead of the writing on the loop's reader thread.
#include "platform/dal/UUniQuery.h"

struct TPreparedValue {
    TUniParam Param;            // the value and the type it is bound as
    bool NullLikeDate = false;  // a date the load reports as written as NULL, counted with its row
};
