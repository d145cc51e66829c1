// DECLARE GLOBAL TEMPORARY TABLE: a table of one connection, in schema SESSION, gone when it disconnects.
#include "UDb2Error.h"
#include "UDb2SqlBinder.h"
#include "UDb2SqlParser.h"

namespace db2sql {

TDeclareTable TDb2SqlParser::DeclareTable() {
    ExpectKw("GLOBAL");
    ExpectKw("TEMPORARY");
    ExpectKw("TABLE");
    TDeclareTable declare;
    TName& name = declare.Table;
    name = {DeclaredSchema, Identifier()};
    if (AcceptOp(".")) {
        if (name.Name != DeclaredSchema)
            throw TDb2Error("428EK", -79,
                            "The schema name for the declared global temporary table or index \"" +
                                name.Name + "." + Peek().Text + "\" must be SESSION, not \"" + name.Name +
                                "\".");
        name.Name = Identifier();
    }
    if (AcceptKw("LIKE")) {
        declare.Columns = LikeColumns();
    } else if (AcceptKw("AS")) {
        declare.Columns = QueryColumns();
    } else {
        ExpectOp("(");
        TCreateTable scratch;
        std::vector<std::string> names;
        do names.push_back(declare.Columns.emplace_back(ColumnDefinition(scratch, names)).Column.Name);
        while (AcceptOp(","));
        ExpectOp(")");
        // Keys, foreign keys and checks are not part of a declared table.
        if (!scratch.Keys.empty() || !scratch.Constraints.empty()) Fail(")");
    }
    bool replace = false;
    while (Peek().Type != ETok::End) {
        if (AcceptKw("ON")) {
            ExpectKw("COMMIT");
            declare.DeleteOnCommit = DeleteOrPreserveRows();
        } else if (AcceptKw("NOT")) {
            ExpectKw("LOGGED");
            // Not logged: a rollback deletes the rows unless told to preserve them.
            declare.DeleteOnRollback = true;
            if (AcceptKw("ON")) {
                ExpectKw("ROLLBACK");
                declare.DeleteOnRollback = DeleteOrPreserveRows();
            }
        } else if (AcceptKw("WITH")) {
            ExpectKw("REPLACE");
            replace = true;
        } else if (AcceptKw("LOGGED")) {
        } else if (AcceptKw("IN")) {
            Identifier();
        } else if (AcceptKw("ORGANIZE")) {
            ExpectKw("BY");
            Identifier();
        } else {
            Fail("END-OF-STATEMENT");
        }
    }
    declare.Replaces = FCatalog.IsDeclared(name.Name);
    if (declare.Replaces && !replace) ObjectExists(name.Text(), "TABLE");
    for (const auto& def : declare.Columns)
        if (def.Column.Identity != ' ')
            throw TDb2Error("42997", -270,
                            "Function not supported (Reason code = \"identity column of a declared "
                            "temporary table\").");
    return declare;
}

// DELETE ROWS (true) or PRESERVE ROWS.
bool TDb2SqlParser::DeleteOrPreserveRows() {
    bool remove = AcceptKw("DELETE");
    if (!remove) ExpectKw("PRESERVE");
    ExpectKw("ROWS");
    return remove;
}

// LIKE table [INCLUDING | EXCLUDING COLUMN DEFAULTS | IDENTITY [COLUMN ATTRIBUTES]], LIKE read: the names,
// types and nullability of the table's columns, their defaults when included.
std::vector<TColumnDef> TDb2SqlParser::LikeColumns() {
    TTableInfo source = RequireTable(QualifiedName());
    bool defaults = false;
    while (AcceptKw("INCLUDING") || AcceptKw("EXCLUDING")) {
        bool including = FTokens[FPos - 1].Text == "INCLUDING";
        if (AcceptKw("COLUMN")) {
            ExpectKw("DEFAULTS");
            defaults = including;
        } else {
            ExpectKw("IDENTITY");
            if (AcceptKw("COLUMN")) ExpectKw("ATTRIBUTES");
        }
    }
    std::vector<TColumnDef> columns;
    for (const auto& c : source.Columns) {
        TColumnInfo& column = columns.emplace_back().Column;
        column.Name = c.Name;
        column.Type = c.Type;
        column.Nullable = c.Nullable;
        if (defaults) column.DefaultText = c.DefaultText, column.DefaultSql = c.DefaultSql;
    }
    return columns;
}

// AS (fullselect) WITH NO DATA | DEFINITION ONLY, AS read: the result's columns, typed as described.
std::vector<TColumnDef> TDb2SqlParser::QueryColumns() {
    ExpectOp("(");
    TFullSelect query = FullSelect();
    ExpectOp(")");
    if (AcceptKw("DEFINITION")) {
        ExpectKw("ONLY");
    } else {
        ExpectKw("WITH");
        ExpectKw("NO");
        ExpectKw("DATA");
    }
    // The columns are known only once the query is bound: it is bound and translated here, on its own.
    TStatement statement;
    statement.Node = std::move(query);
    statement.DeclaredNames = FDeclaredNames;
    TDb2SqlTranslator translator(FCatalog);
    TDb2SqlBinder binder(FCatalog, translator, FSchema);
    binder.Bind(statement);
    std::vector<TColumnDef> columns;
    for (const auto& c : FCatalog.ResultColumns(translator.Sql(std::get<TFullSelect>(statement.Node)))) {
        TColumnInfo& column = columns.emplace_back().Column;
        column = c;
        auto typed = binder.ResultTypes().find(static_cast<int>(columns.size() - 1));
        if (typed != binder.ResultTypes().end()) column.Type = typed->second;
    }
    return columns;
}

}  // namespace db2sql
