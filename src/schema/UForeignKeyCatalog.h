#pragma once
// TForeignKeyCatalog reads the foreign keys among tables of a DB2 schema from SYSCAT.REFERENCES and
// SYSCAT.KEYCOLUSE, as plans that add each of them again as it is: name, columns in order and rules.
#include <string>
#include <vector>

#include "schema/UForeignKeyStep.h"

class TUniConnection;

class TForeignKeyCatalog {
  public:
    // Not owned.
    explicit TForeignKeyCatalog(TUniConnection& connection) : FConnection(connection) {}

    // The keys whose child and parent are both among the tables of the schema (the current schema
    // when it is empty), whoever made them.
    std::vector<TForeignKeyPlan> KeysBetween(const std::string& schema,
                                             const std::vector<std::string>& tables) const;

  private:
    std::vector<std::string> KeyColumns(const std::string& schema, const std::string& table,
                                        const std::string& constraint) const;

    TUniConnection& FConnection;
};
