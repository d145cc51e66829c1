#pragma once
// TMarrowgate: the product's application object, Access to DB2; created on first use.
#include "app/UDBToDB.h"

class TMarrowgate : public TDBToDB {
  public:
    TMarrowgate() { FConversionName = "AccessToDB2"; }
    // The existing application object, or a new, initialised TMarrowgate.
    static TApp& Instance();
};
