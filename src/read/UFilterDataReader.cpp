/*
 * Wraps the inner reader's description, which is kept whole.
 */
#include "read/UFilterDataReader.h"

std::string TFilterDataReader::Description() const {
    return "FilterDataReader class " + ClassName() + "\r\n " + FInner.Description();
}
