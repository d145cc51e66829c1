#include "write/UDataWriter.h"

std::string TDataWriter::Description() const {
    return "DataWriter class " + ClassName() + "\r\n Desc: " + Desc();
}
