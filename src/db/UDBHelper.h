#pragma once
// TDBHelper: what SQL text differs between database kinds (name quoting, literals, first rows,
// date functions, LOB type names, commit interval, upsert). One stateless subclass per kind.
#include <string>
#include <vector>

#include "platform/dal/UFieldType.h"
#include "platform/os/UObject.h"

class TUniConnection;

class TDBHelper : public TObject {
  public:
    virtual std::string QuoteName(const std::string& name) const { return name; }
    // Every "'" doubled; no enclosing quotes.
    virtual std::string EscapeString(const std::string& text) const;
    virtual bool UseTransaction() const { return true; }
    virtual int GetCommitCount() const { return 1000; }
    // One upsert statement per row; only kinds that can be a destination give it. A key of several
    // columns is written joined with ",".
    virtual std::string GetUpsertSql(const std::string& schema, const std::string& table,
                                     const std::vector<std::string>& values,
                                     const std::vector<std::string>& columns,
                                     const std::string& keyColumn) const;
    virtual std::string GetInsertParam(const std::string& name, const std::string& format) const;
    virtual std::string GetUpdateParam(const std::string& name, const std::string& format) const;
    virtual bool NeedStringToDateFunction() const = 0;
    virtual std::string GetStringToDateFunction(TFieldType fieldType) const;
    // The statement that tests a connection; empty when the connected state is taken instead.
    virtual std::string GetTestSql() const { return ""; }
    virtual std::string GetFirstRowsSql(const std::string& query, int /*rowCount*/) const { return query; }
    virtual std::string QuoteTableName(const std::string& name) const { return QuoteName(name); }
    virtual std::string GetBlobTypeName() const { return "BLOB"; }
    virtual std::string GetClobTypeName() const { return "CLOB"; }
    // Whether a reader may ask an open result of this query for its record count.
    virtual bool CanUseRecordCount(TUniConnection& connection, const std::string& query) const;
    virtual std::string ClassName() const = 0;

    // QuoteName of the trimmed name, prefixed with the quoted trimmed schema when there is one.
    std::string GetQualifiedName(const std::string& schema, const std::string& name) const;
    // QuoteName of each name, joined with "," (no blanks).
    std::string QuoteNameList(const std::vector<std::string>& names) const;
};

// Quotes `name` between `open` and `close`, doubling `close` inside; a name that already is a
// complete quoted name of that form, or several joined by "." (a qualified name), stays as it is.
std::string QuoteIdentifier(const std::string& name, char open, char close);
