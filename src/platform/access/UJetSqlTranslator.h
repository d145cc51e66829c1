#pragma once
// Translates a parsed Access query into the SQLite the Access engine runs, keeping Access's meaning:
// typed arithmetic and Null rules through the jet_* functions, the "jet" collation for text,
// Jet LIKE, TOP n with ties, Access's names for result columns, and [names] that are no column
// as parameters.
#include <string>
#include <vector>

#include "platform/access/UJetSqlTree.h"

struct TJetTranslation {
    std::string Sql;
    std::vector<std::string> Columns;     // result column names as Access gives them
    std::vector<std::string> Parameters;  // Access parameters, bound after the ? markers
    int Markers = 0;                      // the highest ? marker
};

// One column of a crosstab query.
struct TJetPivotValue {
    std::string Sql;   // the pivot value as an SQL literal; "NULL" for Null
    std::string Name;  // the column's name
};

// What the translator knows of the file: its tables and saved queries, and the data a crosstab's
// columns come from.
class TJetSchema {
  public:
    virtual ~TJetSchema() = default;
    // The column names of a table; false when the file has no table of that name.
    virtual bool TableColumns(const std::string& table, std::vector<std::string>& out) const = 0;
    // Per column of a table: whether it holds exact numbers (Decimal, Currency), which + - * keep exact.
    virtual std::vector<bool> ExactColumns(const std::string& table) const = 0;
    // The Access SQL of a saved select, union or crosstab query; empty when there is none of that name.
    virtual std::string SavedQuery(const std::string& name) const = 0;
    // Runs a query of two columns (a pivot value, its text) and gives its rows as columns of a
    // crosstab. This one fails: only a schema that can run queries gives them.
    virtual std::vector<TJetPivotValue> PivotValues(const TJetTranslation& valuesQuery) const;
};

// Without a schema (expressions of the writer) names are not resolved: every name is a column.
// fileName names the database in messages.
TJetTranslation TranslateJetQuery(const TJetQuery& query, const TJetSchema* schema,
                                  const std::string& fileName);
