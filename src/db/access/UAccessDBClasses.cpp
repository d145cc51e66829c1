/*
 * Registers the Access logon-option, helper and dictionary classes under unit-qualified names of
 * the form GetDBClassName builds; it must run before any of them is created by name.
 */
#include "db/access/UAccessDBClasses.h"

#include "db/URttiUtil.h"
#include "db/access/UAccessDBDictionary.h"
#include "db/access/UAccessDBHelper.h"
#include "db/access/UAccessDBLogonOption.h"

void RegisterAccessDBClasses() {
    TRttiUtil::RegisterClass<TAccessDBLogonOption>("UAccessDBLogonOption.TAccessDBLogonOption");
    TRttiUtil::RegisterClass<TAccessDBHelper>("UAccessDBHelper.TAccessDBHelper");
    TRttiUtil::RegisterClass<TAccessDBDictionary>("UAccessDBDictionary.TAccessDBDictionary");
}
