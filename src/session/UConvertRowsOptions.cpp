#include "session/UConvertRowsOptions.h"

#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"

void TConvertRowsSelectOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    ini.WriteString(section, "LoadRowsType", LoadRowsType);
    ini.WriteInteger(section, "LoadRows", LoadRows);
    ini.WriteInteger(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    LoadRowsType = ini.ReadString(section, "LoadRowsType", "");
    LoadRows = ini.ReadInteger(section, "LoadRows", 0);
    SkipRows = ini.ReadInteger(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TConvertRowsSelectOptions&>(other);
    return LoadRowsType == o.LoadRowsType && LoadRows == o.LoadRows && SkipRows == o.SkipRows;
}

bool TConvertRowsSelectOptions::IsPart() const {
    return LowerCase(LoadRowsType) == "part";
}

void TConvertRowsSelectOptions::CheckPart() const {
    if (!IsPart()) return;
    if (LoadRows < 1) throw EError("Error: Load rows (" + std::to_string(LoadRows) + ") < 1");
    if (SkipRows < 0) throw EError("Error: Skip rows (" + std::to_string(SkipRows) + ") < 0");
}

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    if (ArraySize != DefaultArraySize) ini.WriteInteger(section, "ArraySize", ArraySize);
    ini.WriteString(section, "LogFile", LogFile);
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", 50);
    ArraySize = ini.ReadInteger(section, "ArraySize", DefaultArraySize);
    if (ArraySize < 1 || ArraySize > MaxArraySize)
        throw EError("ArraySize " + std::to_string(ArraySize) + " is not a number of rows from 1 to " +
                     std::to_string(MaxArraySize));
    LogFile = ini.ReadString(section, "LogFile", "");
}

bool TConvertMiscOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TConvertMiscOptions&>(other);
    return ErrorsToAllow == o.ErrorsToAllow && ArraySize == o.ArraySize && LogFile == o.LogFile;
}
