// COMMENT ON TABLE, COMMENT ON COLUMN and COMMENT ON table (column IS ..., ...): remarks that the catalog
// views and the CLI's catalog functions show.
#include "UDb2SqlParser.h"

namespace db2sql {

namespace {

// DB2 keeps remarks in a VARCHAR(254).
const size_t MaxRemarksBytes = 254;

std::string RemarksRow(const TTableInfo& table, const std::string& column, const std::string& remarks) {
    return "INSERT OR REPLACE INTO db2_remarks VALUES (" + SqlQuote(table.Schema) + ", " +
           SqlQuote(table.Name) + ", " + SqlQuote(column) + ", " + SqlQuote(remarks) + ")";
}

}  // namespace

std::string TDb2SqlParser::Remarks() {
    ExpectKw("IS");
    if (Peek().Type != ETok::String) Fail("<string-constant>");
    const TToken& text = FTokens[FPos++];
    if (text.Text.size() > MaxRemarksBytes)
        throw TDb2Error(
            "54002", -102,
            "The string constant beginning with \"" + text.Text.substr(0, 70) + "\" is too long.");
    return text.Text;
}

TTranslation TDb2SqlParser::Comment() {
    TTranslation t;
    t.Kind = EStmtKind::Ddl;
    ExpectKw("ON");
    if (AcceptKw("TABLE")) {
        TTableInfo table = RequireTable(QualifiedName());
        t.Statements.push_back(RemarksRow(table, "", Remarks()));
    } else if (AcceptKw("COLUMN")) {
        // [schema.]table.column
        std::vector<std::string> parts{Identifier()};
        while (parts.size() < 3 && AcceptOp(".")) parts.push_back(Identifier());
        if (parts.size() < 2) Fail(".");
        TName name = parts.size() == 3 ? TName{parts[0], parts[1]} : TName{FSchema, parts[0]};
        TTableInfo table = RequireTable(name);
        const TColumnInfo& column = RequireColumn(table, parts.back());
        t.Statements.push_back(RemarksRow(table, column.Name, Remarks()));
    } else {
        // INDEX name, CONSTRAINT name and the other kinds of object have no remarks here.
        if (Peek().Type == ETok::Ident && IsName(1)) Fail("TABLE");
        TTableInfo table = RequireTable(QualifiedName());
        ExpectOp("(");
        do {
            const TColumnInfo& column = RequireColumn(table, Identifier());
            t.Statements.push_back(RemarksRow(table, column.Name, Remarks()));
        } while (AcceptOp(","));
        ExpectOp(")");
    }
    return t;
}

}  // namespace db2sql
