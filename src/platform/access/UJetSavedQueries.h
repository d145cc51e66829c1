#pragma once
// The saved queries of an Access file, read from its system tables (MSysObjects, MSysQueries):
// their names and kinds, and the Access SQL of select and union queries rebuilt from their parts.
#include <map>
#include <string>
#include <vector>

#include "platform/dal/UDalProvider.h"

class TAccessFile;

struct TJetSavedQuery {
    std::string Name;
    int Kind = 0;  // 1 select, 2 make-table, 3 append, 4 update, 5 delete, 6 crosstab, 7 DDL, 8 pass-through,
                   // 9 union
    std::string Sql;  // select, crosstab and union queries only
};

// One row of MSysQueries.
struct TJetQueryPart {
    int Attribute = 0;
    std::string Name1, Name2, Expression;
    int Flag = 0;
};

// The Access SQL of a select (kind 1), crosstab (kind 6) or union (kind 9) query from its parts, in
// stored order.
std::string JetSavedQuerySql(int kind, const std::vector<TJetQueryPart>& parts);
// "select", "append", "crosstab", ...
std::string JetQueryKindName(int kind);

class TJetSavedQueries {
  public:
    // Files without the system tables (or unreadable ones) have no saved queries.
    explicit TJetSavedQueries(TAccessFile& file);
    const TJetSavedQuery* Find(const std::string& name) const;
    const std::map<std::string, TJetSavedQuery, TDalNameLess>& All() const { return FQueries; }

  private:
    void Read(TAccessFile& file);
    std::map<std::string, TJetSavedQuery, TDalNameLess> FQueries;
};
