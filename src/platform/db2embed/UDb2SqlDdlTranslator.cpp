#include "UDb2SqlDdlTranslator.h"

#include "UDb2Catalog.h"
#include "UDb2SqlTyping.h"

namespace db2sql {

namespace {

std::string TableWhere(const TName& table)
{
    return " WHERE tabschema = " + SqlQuote(table.Schema) + " AND tabname = " + SqlQuote(table.Name);
}

// A unique index of DB2 holds one key with NULLs as it holds any other (SQLite's holds any number): a second
// index over the rows that have a NULL in the key compares each column as (is null, value), so that NULL
// equals NULL there.
std::string NullKeysIndex(const TCreateIndex& create)
{
    std::string keys, anyNull;
    for (const auto& col : create.Columns) {
        std::string decl = col.Type.SqliteDecl();
        auto collate = decl.find(" COLLATE ");
        std::string ref = SqlIdent(col.Name);
        keys += (keys.empty() ? "" : ", ") + ref + " IS NULL, ifnull(" + ref + ", 0)" +
                (collate == std::string::npos ? "" : decl.substr(collate));
        anyNull += (anyNull.empty() ? "" : " OR ") + ref + " IS NULL";
    }
    return "CREATE UNIQUE INDEX " +
           SqlIdent(NullKeysIndexName(SqliteIndexName(create.Index.Schema, create.Index.Name))) + " ON " +
           create.Table.Sqlite() + " (" + keys + ") WHERE " + anyNull;
}

} // namespace

TColumnInfo TDb2SqlDdlTranslator::CatalogColumn(const TColumnDef& def) const
{
    TColumnInfo c = def.Column;
    const TDb2Type& type = c.Type;
    if (def.Default) {
        c.DefaultSql = FTranslator.Sql(*def.Default);
        if (c.DefaultSql == "NULL") c.DefaultSql.clear();
    } else if (!def.TypeDefault) {
    } else if (type.IsNumeric() || type.Kind == EDb2Kind::Boolean) {
        c.DefaultSql = c.DefaultText = "0";
    } else if (type.Kind == EDb2Kind::Date) {
        c.DefaultSql = "db2_now('DATE')", c.DefaultText = "CURRENT DATE";
    } else if (type.Kind == EDb2Kind::Time) {
        c.DefaultSql = "db2_now('TIME')", c.DefaultText = "CURRENT TIME";
    } else if (type.Kind == EDb2Kind::Timestamp) {
        c.DefaultSql = "db2_now('TIMESTAMP')", c.DefaultText = "CURRENT TIMESTAMP";
    } else if (type.IsBinary()) {
        c.DefaultSql = c.DefaultText = "X''";
    } else {
        c.DefaultSql = c.DefaultText = "''";
    }
    return c;
}

std::string TDb2SqlDdlTranslator::Constraint(const TConstraint& constraint) const
{
    if (constraint.Check)
        return (constraint.Name.empty() ? "" : "CONSTRAINT " + SqlIdent(constraint.Name) + " ") + "CHECK (" +
               FTranslator.Sql(*constraint.Check) + ")";
    std::string clause = "FOREIGN KEY (" + JoinedNames(constraint.Columns) + ") REFERENCES " + constraint.Parent.Sqlite();
    if (!constraint.ParentColumns.empty()) clause += " (" + JoinedNames(constraint.ParentColumns) + ")";
    for (const auto& rule : constraint.Rules) clause += " " + rule;
    return clause;
}

std::string TDb2SqlDdlTranslator::CatalogColumnRow(const TName& table, const TColumnInfo& c, size_t colno) const
{
    bool bit = c.Type.IsBitData();
    return "INSERT INTO db2_columns VALUES (" + SqlQuote(table.Schema) + ", " + SqlQuote(table.Name) + ", " +
           SqlQuote(c.Name) + ", " + std::to_string(colno) + ", " + SqlQuote(c.Type.TypeName()) + ", " +
           std::to_string(c.Type.CatalogLength()) + ", " + std::to_string(c.Type.CatalogScale()) + ", " +
           (bit ? "1" : "0") + ", " + (c.Nullable ? "'Y'" : "'N'") + ", " +
           (c.DefaultText.empty() ? "NULL" : SqlQuote(c.DefaultText)) + ", " +
           (c.DefaultSql.empty() ? "NULL" : SqlQuote(c.DefaultSql)) + ", " + SqlQuote(std::string(1, c.Identity)) +
           ", " + std::to_string(c.KeySeq) + ")";
}

// Catalog rows of the indexes that carry primary keys and unique constraints; `withIndex` also creates
// the SQLite index (keys added to an existing table).
void TDb2SqlDdlTranslator::RecordKeys(TTranslation& t, const TName& table, const std::vector<TKey>& keys,
                                      bool withIndex) const
{
    for (const auto& key : keys) {
        bool generated = key.Name.empty();
        std::string indSchema = generated ? "SYSIBM" : table.Schema;
        std::string indName = generated ? GeneratedIndexPlaceholder : key.Name;
        int nameNo = generated ? t.GeneratedNameCount++ : -1;
        auto push = [&](std::string sql) {
            // The name comes before any column name, which might hold the placeholder's text too.
            if (generated) t.GeneratedNames.push_back({t.Statements.size(), sql.find(GeneratedIndexPlaceholder), nameNo});
            t.Statements.push_back(std::move(sql));
        };
        if (withIndex)
            push("CREATE UNIQUE INDEX " + SqlIdent(SqliteIndexName(indSchema, indName)) + " ON " + table.Sqlite() +
                 " (" + JoinedNames(key.Columns) + ")");
        push("INSERT INTO db2_indexes VALUES (" + SqlQuote(indSchema) + ", " + SqlQuote(indName) + ", " +
             SqlQuote(table.Schema) + ", " + SqlQuote(table.Name) + ", '" + key.Rule + "', " + SqlQuote(FOwner) +
             ", db2_now('TIMESTAMP'), 1)");
        for (size_t i = 0; i < key.Columns.size(); ++i)
            push("INSERT INTO db2_indexcols VALUES (" + SqlQuote(indSchema) + ", " + SqlQuote(indName) + ", " +
                 SqlQuote(key.Columns[i]) + ", " + std::to_string(i + 1) + ", 'A')");
    }
}

void TDb2SqlDdlTranslator::Translate(const TCreateTable& create, TTranslation& t) const
{
    const TName& name = create.Table;
    std::string sql = "CREATE TABLE " + name.Sqlite() + " (";
    for (size_t i = 0; i < create.Columns.size(); ++i) {
        const auto& c = create.Columns[i].Column;
        sql += (i ? ", " : "") + SqlIdent(c.Name) + " " + c.Type.SqliteDecl() + (c.Nullable ? "" : " NOT NULL");
    }
    for (const auto& key : create.Keys)
        sql += (key.Rule == 'P' ? ", PRIMARY KEY (" : ", UNIQUE (") + JoinedNames(key.Columns) + ")";
    for (const auto& constraint : create.Constraints) sql += ", " + Constraint(constraint);
    t.Statements.push_back(sql + ")");
    std::string owner = SqlQuote(FOwner);
    t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(name.Schema) + ", " + owner +
                           ", db2_now('TIMESTAMP'))");
    t.Statements.push_back("INSERT INTO db2_tables VALUES (" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) +
                           ", 'T', " + owner + ", db2_now('TIMESTAMP'))");
    for (size_t i = 0; i < create.Columns.size(); ++i)
        t.Statements.push_back(CatalogColumnRow(name, CatalogColumn(create.Columns[i]), i));
    for (const auto& def : create.Columns) {
        if (def.Column.Identity == ' ') continue;
        t.Statements.push_back("INSERT INTO db2_identity VALUES (" + SqlQuote(name.Schema) + ", " +
                               SqlQuote(name.Name) + ", " + SqlQuote(def.Column.Name) + ", " +
                               std::to_string(def.Start) + ", " + std::to_string(def.Increment) + ", " +
                               std::to_string(def.Start) + ")");
    }
    RecordKeys(t, name, create.Keys, false);
}

void TDb2SqlDdlTranslator::AddColumn(TTranslation& t, const TName& table, const TColumnDef& def,
                                     size_t position) const
{
    TColumnInfo c = CatalogColumn(def);
    // SQLite takes only a constant default for an added column (and then NOT NULL); existing rows get the
    // typed default by UPDATE. A computed default leaves the added column's NOT NULL unchecked.
    const std::string& d = c.DefaultSql;
    bool constant = !d.empty() && (d.find_first_not_of("-0123456789.") == std::string::npos ||
                                   (d.size() >= 2 && d.front() == '\'' && d.back() == '\''));
    t.Statements.push_back("ALTER TABLE " + table.Sqlite() + " ADD COLUMN " + SqlIdent(c.Name) + " " +
                           c.Type.SqliteDecl() + (constant ? " DEFAULT " + d : "") +
                           (constant && !c.Nullable ? " NOT NULL" : ""));
    if (!d.empty())
        t.Statements.push_back("UPDATE " + table.Sqlite() + " SET " + SqlIdent(c.Name) + " = " +
                               TDb2SqlTranslator::Assigned(d, c));
    t.Statements.push_back(CatalogColumnRow(table, c, position));
}

void TDb2SqlDdlTranslator::Translate(const TAlterTable& alter, TTranslation& t) const
{
    const TName& name = alter.Table;
    if (!alter.RestartColumn.empty()) {
        std::string next = alter.RestartWith ? std::to_string(*alter.RestartWith) : "start";
        t.Statements.push_back("UPDATE db2_identity SET nextval = " + next + TableWhere(name) +
                               " AND colname = " + SqlQuote(alter.RestartColumn));
        return;
    }
    for (const auto& addition : alter.Additions) {
        if (addition.Column) {
            AddColumn(t, name, *addition.Column, addition.Position);
            continue;
        }
        const TKey& key = *addition.Key;
        RecordKeys(t, name, {key}, true);
        if (key.Rule != 'P') continue;
        for (size_t i = 0; i < key.Columns.size(); ++i)
            t.Statements.push_back("UPDATE db2_columns SET keyseq = " + std::to_string(i + 1) + TableWhere(name) +
                                   " AND colname = " + SqlQuote(key.Columns[i]));
    }
}

void TDb2SqlDdlTranslator::Translate(const TCreateIndex& create, TTranslation& t) const
{
    const TName& index = create.Index;
    std::string cols;
    for (const auto& col : create.Columns)
        cols += (cols.empty() ? "" : ", ") + SqlIdent(col.Name) + (col.Desc ? " DESC" : " ASC");
    t.Statements.push_back(std::string("CREATE ") + (create.Unique ? "UNIQUE " : "") + "INDEX " +
                           SqlIdent(SqliteIndexName(index.Schema, index.Name)) + " ON " + create.Table.Sqlite() +
                           " (" + cols + ")");
    if (create.Unique && !create.ExcludeNullKeys) t.Statements.push_back(NullKeysIndex(create));
    t.Statements.push_back("INSERT INTO db2_indexes VALUES (" + SqlQuote(index.Schema) + ", " + SqlQuote(index.Name) +
                           ", " + SqlQuote(create.Table.Schema) + ", " + SqlQuote(create.Table.Name) + ", '" +
                           (create.Unique ? "U" : "D") + "', " + SqlQuote(FOwner) + ", db2_now('TIMESTAMP'), 0)");
    for (size_t i = 0; i < create.Columns.size(); ++i)
        t.Statements.push_back("INSERT INTO db2_indexcols VALUES (" + SqlQuote(index.Schema) + ", " +
                               SqlQuote(index.Name) + ", " + SqlQuote(create.Columns[i].Name) + ", " +
                               std::to_string(i + 1) + ", '" + (create.Columns[i].Desc ? "D" : "A") + "')");
}

void TDb2SqlDdlTranslator::Translate(const TCreateView& create, TTranslation& t) const
{
    const TName& name = create.View;
    t.Statements.push_back("DROP VIEW IF EXISTS " + name.Sqlite());
    t.Statements.push_back("DELETE FROM db2_tables" + TableWhere(name));
    t.Statements.push_back("DELETE FROM db2_columns" + TableWhere(name));
    t.Statements.push_back("CREATE VIEW " + name.Sqlite() +
                           (create.Columns.empty() ? "" : " (" + JoinedNames(create.Columns) + ")") + " AS " +
                           FTranslator.Sql(*create.Query));
    t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(name.Schema) + ", " +
                           SqlQuote(FOwner) + ", db2_now('TIMESTAMP'))");
    t.Statements.push_back("INSERT INTO db2_tables VALUES (" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) +
                           ", 'V', " + SqlQuote(FOwner) + ", db2_now('TIMESTAMP'))");
    // The view's columns enter the catalog as the engine describes them once created.
    t.Statements.push_back("SELECT db2_record_view(" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) + ")");
}

void TDb2SqlDdlTranslator::Translate(const TCreateSchema& create, TTranslation& t) const
{
    t.Statements.push_back("INSERT INTO db2_schemata VALUES (" + SqlQuote(create.Schema) + ", " +
                           SqlQuote(create.Owner) + ", db2_now('TIMESTAMP'))");
}

void TDb2SqlDdlTranslator::Translate(const TDrop& drop, TTranslation& t) const
{
    const TName& name = drop.Name;
    switch (drop.Kind) {
    case TDrop::EKind::Table:
    case TDrop::EKind::View: {
        t.Statements.push_back(std::string(drop.Kind == TDrop::EKind::View ? "DROP VIEW " : "DROP TABLE ") +
                               name.Sqlite());
        std::string where = TableWhere(name);
        t.Statements.push_back("DELETE FROM db2_indexcols WHERE (indschema, indname) IN (SELECT indschema, indname "
                               "FROM db2_indexes" + where + ")");
        for (const char* table : {"db2_indexes", "db2_columns", "db2_identity", "db2_tables"})
            t.Statements.push_back(std::string("DELETE FROM ") + table + where);
        return;
    }
    case TDrop::EKind::Index: {
        t.Statements.push_back("DROP INDEX " + SqlIdent(drop.SqliteIndex));
        t.Statements.push_back("DROP INDEX IF EXISTS " + SqlIdent(NullKeysIndexName(drop.SqliteIndex)));
        std::string where = " WHERE indschema = " + SqlQuote(name.Schema) + " AND indname = " + SqlQuote(name.Name);
        t.Statements.push_back("DELETE FROM db2_indexcols" + where);
        t.Statements.push_back("DELETE FROM db2_indexes" + where);
        return;
    }
    case TDrop::EKind::Schema:
        t.Statements.push_back("SELECT db2_raise('42893', -478, 'The object type \"SCHEMA\" cannot be dropped because "
                               "there is an object \"' || tabschema || '.' || tabname || '\" of type \"TABLE\" which "
                               "depends on it.') FROM db2_tables WHERE tabschema = " + SqlQuote(name.Schema));
        t.Statements.push_back("DELETE FROM db2_schemata WHERE schemaname = " + SqlQuote(name.Schema));
        return;
    }
}

void TDb2SqlDdlTranslator::Translate(const TTruncate& truncate, TTranslation& t) const
{
    t.Statements.push_back("DELETE FROM " + truncate.Table.Sqlite());
    if (truncate.RestartIdentity)
        t.Statements.push_back("UPDATE db2_identity SET nextval = start" + TableWhere(truncate.Table));
}

} // namespace db2sql
