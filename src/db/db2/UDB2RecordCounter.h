#pragma once
// TDB2RecordCounter: knows how rows can be counted on a DB2 server (version 6 servers cannot give
// the record count of an open result, so a count statement is run instead).
#include <memory>
#include <string>

class TUniConnection;
class TUniQuery;

class TDB2RecordCounter {
  public:
    TDB2RecordCounter();
    ~TDB2RecordCounter();
    void SetConnection(TUniConnection* connection);
    // Reads VERSIONNUMBER from sysibm.sysversions; an error leaves the version empty.
    void LoadVersion();
    bool IsVersion6();
    // "select count(1) from (" + query + ")"; 0 on any error.
    int64_t CountRows(const std::string& query);
    const std::string& Version() const { return FVersion; }

  private:
    std::unique_ptr<TUniQuery> FQuery;
    std::string FVersion;
};
