#include "platform/dal/UUniMetaData.h"

void TUniMetaData::Open() {
    if (!Connection()) throw EUniError("Connection is not defined");
    OpenCursor(Connection()->Session().OpenMetaData(MetaDataKind, Restrictions));
}
