#include "schema/USchemaReport.h"

#include <utility>

#include "base/ULogger.h"

void TSchemaReport::Note(const std::string& line) {
    TLog::GetLogger().Log(TLogLevel::Warn, line);
    Lines.push_back(line);
}

void TSchemaReport::Loss(const std::string& line) {
    Note(line);
    Incomplete = true;
}

void TSchemaReport::Error(const std::string& line) {
    TLog::GetLogger().Error(line);
    Lines.push_back(line);
    Incomplete = true;
}

void TSchemaReport::Merge(TSchemaReport other) {
    Lines.insert(Lines.end(), other.Lines.begin(), other.Lines.end());
    Incomplete = Incomplete || other.Incomplete;
}

TSchemaReport TSchemaReport::Take() {
    return std::exchange(*this, TSchemaReport());
}
