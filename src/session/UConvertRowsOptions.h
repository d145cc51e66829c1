#pragma once
// The row selection options (all rows, or a part after some skipped rows) and the run options
// (errors allowed per item, rows per array execution, the run's log file) of a session.
#include <string>

#include "session/UDataConvertModel.h"

class TConvertRowsSelectOptions : public TDataConvertModel {
  public:
    std::string LoadRowsType;  // "All" or "Part"; empty in a new session
    int LoadRows = 0;
    int SkipRows = 0;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;

    // "Part" in any letter case.
    bool IsPart() const;
    // Refuses a part that cannot be meant: fewer than 1 row to load, or negative rows to skip.
    void CheckPart() const;
};

class TConvertMiscOptions : public TDataConvertModel {
  public:
    int ErrorsToAllow = 50;  // 0: no limit
    static constexpr int DefaultArraySize = 1000;
    static constexpr int MaxArraySize = 32767;  // DB2's limit of an array
    int ArraySize = DefaultArraySize;  // rows a DB2 destination takes in one execution (1: row by row)
    std::string LogFile;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
};
