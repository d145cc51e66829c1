#pragma once
// Translates a parsed Access query into the SQLite the Access engine runs, keeping Access's meaning:
// typed arithmetic and Null rules through the jet_* functions, the "jet" collation for text,
// Jet LIKE, TOP n with ties, Access's names for result columns, and [names] that are no column
// as parameters.
#include <string>
#include <vector>

#include "platform/access/UJetSqlTree.h"

// What the translator knows of the file: its tables and saved select queries.
class TJetSchema {
public:
    virtual ~TJetSchema() = default;
    // The column names of a table; false when the file has no table of that name.
    virtual bool TableColumns(const std::string& table, std::vector<std::string>& out) const = 0;
    // The Access SQL of a saved select or union query; empty when there is none of that name.
    virtual std::string SavedQuery(const std::string& name) const = 0;
};

struct TJetTranslation {
    std::string Sql;
    std::vector<std::string> Columns;     // result column names as Access gives them
    std::vector<std::string> Parameters;  // Access parameters, bound after the ? markers
    int Markers = 0;                      // the highest ? marker
};

// Without a schema (expressions of the writer) names are not resolved: every name is a column.
// fileName names the database in messages.
TJetTranslation TranslateJetQuery(const TJetQuery& query, const TJetSchema* schema, const std::string& fileName);
