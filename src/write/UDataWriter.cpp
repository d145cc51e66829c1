#include "write/UDataWriter.h"

std::string TDataWriter::Description() const {
    return "DataWriter class " + ClassName() + "\r\n Desc: " + Desc();
}

void TDataWriter::PrepareValue(int /*index*/, const std::string& /*text*/, TPreparedValue& /*value*/) {
    throw EError(ClassName() + " does not prepare values");
}

void TDataWriter::PrepareNull(int /*index*/, TPreparedValue& /*value*/) {
    throw EError(ClassName() + " does not prepare values");
}

void TDataWriter::SetPrepared(int /*index*/, const std::string& /*text*/, const TPreparedValue& /*value*/) {
    throw EError(ClassName() + " does not prepare values");
}
