#include "platform/dal/UUniMetaData.h"

void TUniMetaData::Open() {
    if (!FConnection) throw EUniError("Connection is not defined");
    OpenCursor(FConnection->Session().OpenMetaData(MetaDataKind, Restrictions));
}
