#include "UDb2SqlDdlTranslator.h"

#include <functional>

#include "UDb2Catalog.h"
#include "UDb2ForeignKeyRules.h"
#include "UDb2SqlTyping.h"

namespace db2sql {

namespace {

std::string TableWhere(const TName& table) {
    return " WHERE tabschema = " + SqlQuote(table.Schema) + " AND tabname = " + SqlQuote(table.Name);
}

// A unique index of DB2 holds one key with NULLs as it holds any other (SQLite's holds any number): a second
// index over the rows that have a NULL in the key compares each column as (is null, value), so that NULL
// equals NULL there. EXCLUDE NULL KEYS leaves out only the keys that are NULL in every column.
std::string NullKeysIndex(const TCreateIndex& create) {
    std::string keys, anyNull, allNull;
    for (const auto& col : create.Columns) {
        std::string decl = col.Type.SqliteDecl();
        auto collate = decl.find(" COLLATE ");
        std::string ref = SqlIdent(col.Name);
        keys += (keys.empty() ? "" : ", ") + ref + " IS NULL, ifnull(" + ref + ", 0)" +
                (collate == std::string::npos ? "" : decl.substr(collate));
        anyNull += (anyNull.empty() ? "" : " OR ") + ref + " IS NULL";
        allNull += (allNull.empty() ? "" : " AND ") + ref + " IS NULL";
    }
    return "CREATE UNIQUE INDEX " +
           SqlIdent(NullKeysIndexName(SqliteIndexName(create.Index.Schema, create.Index.Name))) + " ON " +
           create.Table.Sqlite() + " (" + keys + ") WHERE (" + anyNull + ")" +
           (create.ExcludeNullKeys ? " AND NOT (" + allNull + ")" : "");
}

// One statement of a unit being written: its text, and where system-generated names go in it.
class TUnitStatement {
  public:
    TUnitStatement& operator<<(const std::string& text) {
        FSql += text;
        return *this;
    }
    // The name as `quote` writes it, the name last; a placeholder comes out of any quoting as it went in.
    TUnitStatement& Name(const TUnitName& name, const std::function<std::string(const std::string&)>& quote) {
        if (name.Generated < 0) return *this << quote(name.Text);
        std::string text = quote(GeneratedNamePlaceholder);
        FNames.push_back({FSql.size() + text.rfind(GeneratedNamePlaceholder), name.Generated});
        return *this << text;
    }
    // Text in which a generated name stands as its placeholder, as often as it occurs.
    TUnitStatement& Named(const std::string& text, const TUnitName& name) {
        if (name.Generated >= 0)
            for (auto at = text.find(GeneratedNamePlaceholder); at != std::string::npos;
                 at = text.find(GeneratedNamePlaceholder, at + 1))
                FNames.push_back({FSql.size() + at, name.Generated});
        return *this << text;
    }
    TUnitStatement& operator<<(const TUnitStatement& part) {
        for (const auto& [offset, name] : part.FNames) FNames.push_back({FSql.size() + offset, name});
        return *this << part.FSql;
    }
    void AddTo(TTranslation& t) const {
        for (const auto& [offset, name] : FNames)
            t.GeneratedNames.push_back({t.Statements.size(), offset, name});
        t.Statements.push_back(FSql);
    }

  private:
    std::string FSql;
    std::vector<std::pair<size_t, int>> FNames;
};

TUnitName NameOrGenerated(TTranslation& t, const std::string& name) {
    return name.empty() ? TUnitName{"", t.GeneratedNameCount++} : TUnitName{name};
}

std::string RuleSql(char rule) {
    switch (rule) {
        case 'R':
            return "RESTRICT";
        case 'C':
            return "CASCADE";
        case 'N':
            return "SET NULL";
        default:
            return "NO ACTION";
    }
}

// A foreign key in the SQLite definition of its table: ", CONSTRAINT name" and the clause.
std::string ConstraintHead(const std::string& name) {
    return ", CONSTRAINT " + SqlIdent(name);
}

std::string ColumnsSql(const std::vector<TColumnDef>& columns) {
    std::string sql;
    for (const auto& def : columns) {
        const TColumnInfo& c = def.Column;
        sql += (sql.empty() ? "" : ", ") + SqlIdent(c.Name) + " " + c.Type.SqliteDecl() +
               (c.Nullable ? "" : " NOT NULL");
    }
    return sql;
}

std::string CheckHead(const std::string& name) {
    return "CONSTRAINT " + SqlIdent(name) + " ";
}

std::string ForeignKeyClause(const TConstraint& fk) {
    return " FOREIGN KEY (" + JoinedNames(fk.Columns) + ") REFERENCES " + fk.Parent.Sqlite() + " (" +
           JoinedNames(fk.ParentColumns) + ") ON DELETE " + RuleSql(fk.DeleteRule) + " ON UPDATE " +
           RuleSql(fk.UpdateRule);
}

void DropSequence(TTranslation& t, const TName& name) {
    t.Statements.push_back("DELETE FROM db2_sequences WHERE seqschema = " + SqlQuote(name.Schema) +
                           " AND seqname = " + SqlQuote(name.Name));
    t.Statements.push_back("DELETE FROM db2_identity WHERE tabschema = " + SqlQuote(name.Schema) +
                           " AND tabname = '' AND colname = " + SqlQuote(name.Name));
}

// SQLite cannot add a constraint to a table or drop one: the table's definition is edited in place (the rows
// stay as they are) and the schema read again. An edit does not move the schema's version: a view made and
// dropped does, so that other connections and the catalog's cache read it again too.
// `indexChanges` edit the index rows of the schema in the same step.
void EditDefinition(TTranslation& t, const TName& table, const TUnitStatement& newDefinition,
                    const std::vector<std::string>& indexChanges = {}) {
    t.Statements.push_back("PRAGMA writable_schema = ON");
    (TUnitStatement() << "UPDATE sqlite_master SET sql = " << newDefinition
                      << " WHERE type = 'table' AND name = " << SqlQuote(table.Schema + "." + table.Name))
        .AddTo(t);
    t.Statements.insert(t.Statements.end(), indexChanges.begin(), indexChanges.end());
    t.Statements.push_back("PRAGMA writable_schema = RESET");
    t.Statements.push_back("CREATE VIEW \"~schema changed~\" AS SELECT 1");
    t.Statements.push_back("DROP VIEW \"~schema changed~\"");
}

}  // namespace

TColumnInfo TDb2SqlDdlTranslator::CatalogColumn(const TColumnDef& def) const {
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

std::string TDb2SqlDdlTranslator::Check(const TConstraint& check) const {
    return (check.Name.empty() ? "" : CheckHead(check.Name)) + "CHECK (" + FTranslator.Sql(*check.Check) +
           ")";
}

std::string TDb2SqlDdlTranslator::CatalogColumnRow(const std::string& catalog, const TName& table,
                                                   const TColumnInfo& c, size_t colno) const {
    bool bit = c.Type.IsBitData();
    return "INSERT INTO " + catalog + " VALUES (" + SqlQuote(table.Schema) + ", " + SqlQuote(table.Name) +
           ", " + SqlQuote(c.Name) + ", " + std::to_string(colno) + ", " + SqlQuote(c.Type.TypeName()) +
           ", " + std::to_string(c.Type.CatalogLength()) + ", " + std::to_string(c.Type.CatalogScale()) +
           ", " + (bit ? "1" : "0") + ", " + (c.Nullable ? "'Y'" : "'N'") + ", " +
           (c.DefaultText.empty() ? "NULL" : SqlQuote(c.DefaultText)) + ", " +
           (c.DefaultSql.empty() ? "NULL" : SqlQuote(c.DefaultSql)) + ", " +
           SqlQuote(std::string(1, c.Identity)) + ", " + std::to_string(c.KeySeq) + ")";
}

// Catalog rows of the indexes that carry primary keys and unique constraints; `withIndex` also creates
// the SQLite index (keys added to an existing table).
std::vector<TUnitName> TDb2SqlDdlTranslator::RecordKeys(TTranslation& t, const TName& table,
                                                        const std::vector<TKey>& keys, bool withIndex) const {
    std::vector<TUnitName> names;
    for (const auto& key : keys) {
        const TUnitName& name = names.emplace_back(NameOrGenerated(t, key.Name));
        std::string indSchema = key.Name.empty() ? "SYSIBM" : table.Schema;
        if (withIndex) {
            TUnitStatement index;
            index << "CREATE UNIQUE INDEX ";
            index.Name(name, [&](const std::string& n) { return SqlIdent(SqliteIndexName(indSchema, n)); })
                << " ON " + table.Sqlite() + " (" + JoinedNames(key.Columns) + ")";
            index.AddTo(t);
        }
        TUnitStatement row;
        row << "INSERT INTO db2_indexes VALUES (" + SqlQuote(indSchema) + ", ";
        row.Name(name, SqlQuote) << ", " + SqlQuote(table.Schema) + ", " + SqlQuote(table.Name) + ", '" +
                                        key.Rule + "', " + SqlQuote(FOwner) +
                                        ", db2_now('TIMESTAMP'), 1, 'Y')";
        row.AddTo(t);
        for (size_t i = 0; i < key.Columns.size(); ++i) {
            TUnitStatement column;
            column << "INSERT INTO db2_indexcols VALUES (" + SqlQuote(indSchema) + ", ";
            column.Name(name, SqlQuote)
                << ", " + SqlQuote(key.Columns[i]) + ", " + std::to_string(i + 1) + ", 'A')";
            column.AddTo(t);
        }
    }
    return names;
}

// The index over the foreign key's columns keeps changes of parent keys from reading the whole table.
void TDb2SqlDdlTranslator::RecordForeignKey(TTranslation& t, const TName& table, const TUnitName& name,
                                            const TConstraint& fk, const TUnitName& parentKey) const {
    TUnitStatement index;
    index << "CREATE INDEX ";
    auto indexName = [&](const std::string& n) {
        return SqlIdent(ForeignKeyIndexName(table.Schema, table.Name, n));
    };
    index.Name(name, indexName) << " ON " + table.Sqlite() + " (" + JoinedNames(fk.Columns) + ")";
    index.AddTo(t);
    std::string tableValues = SqlQuote(table.Schema) + ", " + SqlQuote(table.Name) + ", ";
    TUnitStatement row;
    row << "INSERT INTO db2_references VALUES (" + tableValues;
    row.Name(name, SqlQuote) << ", " + SqlQuote(FOwner) + ", ";
    row.Name(parentKey, SqlQuote) << ", " + SqlQuote(fk.Parent.Schema) + ", " + SqlQuote(fk.Parent.Name) +
                                         ", '" + fk.DeleteRule + "', '" + fk.UpdateRule +
                                         "', db2_now('TIMESTAMP'), " + SqlQuote(ForeignKeyClause(fk)) + ")";
    row.AddTo(t);
    for (size_t i = 0; i < fk.Columns.size(); ++i) {
        TUnitStatement column;
        column << "INSERT INTO db2_refcols VALUES (" + tableValues;
        column.Name(name, SqlQuote) << ", " + std::to_string(i + 1) + ", " + SqlQuote(fk.Columns[i]) + ", " +
                                           SqlQuote(fk.ParentColumns[i]) + ")";
        column.AddTo(t);
    }
    TForeignKeyDef rules{
        table.Schema,     table.Name,     name.Generated < 0 ? name.Text : GeneratedNamePlaceholder,
        fk.Parent.Schema, fk.Parent.Name, fk.Columns,
        fk.ParentColumns, fk.DeleteRule,  fk.UpdateRule};
    for (const auto& trigger : ForeignKeyTriggers(rules)) TUnitStatement().Named(trigger, name).AddTo(t);
}

void TDb2SqlDdlTranslator::Translate(const TCreateTable& create, TTranslation& t) const {
    const TName& name = create.Table;
    TUnitStatement table;
    table << "CREATE TABLE " + name.Sqlite() + " (";
    table << ColumnsSql(create.Columns);
    for (const auto& key : create.Keys)
        table << (key.Rule == 'P' ? ", PRIMARY KEY (" : ", UNIQUE (") + JoinedNames(key.Columns) + ")";
    std::vector<TUnitName> foreignKeyNames;
    for (const auto& constraint : create.Constraints) {
        if (constraint.Check) {
            table << ", " + Check(constraint);
            continue;
        }
        table.Name(foreignKeyNames.emplace_back(NameOrGenerated(t, constraint.Name)), ConstraintHead)
            << ForeignKeyClause(constraint);
    }
    (table << ")").AddTo(t);
    std::string owner = SqlQuote(FOwner);
    t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(name.Schema) + ", " +
                           owner + ", db2_now('TIMESTAMP'))");
    t.Statements.push_back("INSERT INTO db2_tables VALUES (" + SqlQuote(name.Schema) + ", " +
                           SqlQuote(name.Name) + ", 'T', " + owner + ", db2_now('TIMESTAMP'))");
    for (size_t i = 0; i < create.Columns.size(); ++i)
        t.Statements.push_back(CatalogColumnRow("db2_columns", name, CatalogColumn(create.Columns[i]), i));
    for (const auto& def : create.Columns) {
        if (def.Column.Identity == ' ') continue;
        t.Statements.push_back("INSERT INTO db2_identity VALUES (" + SqlQuote(name.Schema) + ", " +
                               SqlQuote(name.Name) + ", " + SqlQuote(def.Column.Name) + ", " +
                               std::to_string(def.Start) + ", " + std::to_string(def.Increment) + ", " +
                               std::to_string(def.Start) + ")");
    }
    std::vector<TUnitName> keyNames = RecordKeys(t, name, create.Keys, false);
    size_t next = 0;
    for (const auto& constraint : create.Constraints) {
        if (constraint.Check) continue;
        TUnitName parentKey =
            constraint.OwnKey >= 0 ? keyNames[constraint.OwnKey] : TUnitName{constraint.ParentKey};
        RecordForeignKey(t, name, foreignKeyNames[next++], constraint, parentKey);
    }
}

// The rows already in the table must have a parent; the key is then written into the table's definition.
void TDb2SqlDdlTranslator::AddForeignKey(TTranslation& t, const TName& table, const TConstraint& fk) const {
    TUnitName name = NameOrGenerated(t, fk.Name);
    std::string present, matches;
    for (size_t i = 0; i < fk.Columns.size(); ++i) {
        present += "c." + SqlIdent(fk.Columns[i]) + " IS NOT NULL AND ";
        matches += (i ? " AND p." : "p.") + SqlIdent(fk.ParentColumns[i]) + " = c." + SqlIdent(fk.Columns[i]);
    }
    TUnitStatement check;
    check << "SELECT db2_raise('23520', -667, ";
    check.Name(
        name,
        [](const std::string& n) {
            return SqlQuote("The FOREIGN KEY \"" + n +
                            "\" cannot be created because the table contains rows with "
                            "foreign key values that cannot be found in the parent key of the parent table.");
        })
        << ") WHERE EXISTS (SELECT 1 FROM " + table.Sqlite() + " AS c WHERE " + present +
               "NOT EXISTS (SELECT 1 FROM " + fk.Parent.Sqlite() + " AS p WHERE " + matches + "))";
    check.AddTo(t);
    TUnitStatement definition;
    definition << "substr(sql, 1, length(sql) - 1) || ";
    definition.Name(name, [](const std::string& n) { return SqlQuote(ConstraintHead(n)); })
        << " || " + SqlQuote(ForeignKeyClause(fk) + ")");
    EditDefinition(t, table, definition);
    RecordForeignKey(t, table, name, fk, {fk.ParentKey});
}

void TDb2SqlDdlTranslator::DropForeignKey(TTranslation& t, const TForeignKeyRef& fk) {
    TName table{fk.Schema, fk.Table};
    EditDefinition(
        t, table,
        TUnitStatement() << "replace(sql, " + SqlQuote(ConstraintHead(fk.Name) + fk.Clause) + ", '')");
    t.Statements.push_back("DROP INDEX " + SqlIdent(ForeignKeyIndexName(fk.Schema, fk.Table, fk.Name)));
    for (auto& trigger : DropForeignKeyTriggers(fk.Schema, fk.Table, fk.Name))
        t.Statements.push_back(trigger);
    std::string where = TableWhere(table) + " AND constname = " + SqlQuote(fk.Name);
    t.Statements.push_back("DELETE FROM db2_refcols" + where);
    t.Statements.push_back("DELETE FROM db2_references" + where);
}

// The rows already in the table must satisfy the check; it is then written into the table's definition.
void TDb2SqlDdlTranslator::AddCheck(TTranslation& t, const TName& table, const TConstraint& check) const {
    TUnitName name = NameOrGenerated(t, check.Name);
    std::string condition = FTranslator.Sql(*check.Check);
    TUnitStatement probe;
    probe << "SELECT db2_raise('23512', -544, ";
    probe.Name(name, [](const std::string& n) {
        return SqlQuote("The check constraint \"" + n +
                        "\" cannot be added because the table contains a row that violates the constraint.");
    }) << ") FROM " + table.Sqlite() + " WHERE NOT (" + condition + ") LIMIT 1";
    probe.AddTo(t);
    TUnitStatement definition;
    definition << "substr(sql, 1, length(sql) - 1) || ";
    definition.Name(name, [&](const std::string& n) {
        return SqlQuote(", " + CheckHead(n) + "CHECK (" + condition + "))");
    });
    EditDefinition(t, table, definition);
}

// The column's text in the table's definition gets the new type and nullability (the rows stay as they are,
// SQLite reads them by position). Existing NULLs refuse NOT NULL; a new type converts the values as an
// assignment does, after the indexes are sorted by the type's collation.
void TDb2SqlDdlTranslator::AlterColumn(TTranslation& t, const TName& table,
                                       const TColumnAlteration& change) const {
    const TColumnInfo &before = change.Before, &after = change.After;
    std::string column = SqlIdent(after.Name);
    if (before.Nullable && !after.Nullable)
        t.Statements.push_back("SELECT db2_raise('23502', -407, " +
                               SqlQuote("Assignment of a NULL value to a NOT NULL column \"" + after.Name +
                                        "\" is not allowed.") +
                               ") FROM " + table.Sqlite() + " WHERE " + column + " IS NULL LIMIT 1");
    // The rest of the column's text: an added column's DEFAULT, then NOT NULL.
    std::string rest = change.Item.substr((column + " " + before.Type.SqliteDecl()).size());
    const std::string notNull = " NOT NULL";
    if (rest.size() >= notNull.size() &&
        rest.compare(rest.size() - notNull.size(), notNull.size(), notNull) == 0)
        rest.resize(rest.size() - notNull.size());
    std::string item = column + " " + after.Type.SqliteDecl() + rest + (after.Nullable ? "" : notNull);
    // Also an unchanged text moves the schema's version, which the caches of table descriptions follow.
    EditDefinition(t, table,
                   TUnitStatement() << "replace(sql, " + SqlQuote(change.Item) + ", " + SqlQuote(item) + ")");
    bool retyped = before.Type.TypeName() != after.Type.TypeName() ||
                   before.Type.CatalogLength() != after.Type.CatalogLength() ||
                   before.Type.CatalogScale() != after.Type.CatalogScale();
    if (retyped) {
        t.Statements.push_back("REINDEX " + table.Sqlite());
        t.Statements.push_back("UPDATE " + table.Sqlite() + " SET " + column + " = " +
                               TDb2SqlTranslator::Assigned(column, after) + " WHERE " + column +
                               " IS NOT NULL");
    }
    const TDb2Type& type = after.Type;
    t.Statements.push_back(
        "UPDATE db2_columns SET typename = " + SqlQuote(type.TypeName()) + ", length = " +
        std::to_string(type.CatalogLength()) + ", scale = " + std::to_string(type.CatalogScale()) +
        ", forbit = " + (type.IsBitData() ? "1" : "0") + ", nulls = " + (after.Nullable ? "'Y'" : "'N'") +
        ", dflt = " + (after.DefaultText.empty() ? "NULL" : SqlQuote(after.DefaultText)) +
        ", dflt_sql = " + (after.DefaultSql.empty() ? "NULL" : SqlQuote(after.DefaultSql)) +
        TableWhere(table) + " AND colname = " + SqlQuote(after.Name));
}

// A key goes with its index and the foreign keys that refer to it; a check leaves the table's definition.
void TDb2SqlDdlTranslator::DropConstraint(TTranslation& t, const TName& table,
                                          const TDroppedConstraint& drop) {
    if (!drop.Key) {
        EditDefinition(t, table,
                       TUnitStatement() << "replace(sql, " + SqlQuote(", " + drop.CheckItem) + ", '')");
        return;
    }
    for (const auto& fk : drop.Dependents) DropForeignKey(t, fk);
    if (drop.SqliteIndex.empty())
        DropKeyClause(t, table, drop);
    else
        t.Statements.push_back("DROP INDEX " + SqlIdent(drop.SqliteIndex));
    std::string where = TableWhere(table) + " AND indname = " + SqlQuote(drop.Key->Name);
    t.Statements.push_back(
        "DELETE FROM db2_indexcols WHERE (indschema, indname) IN (SELECT indschema, indname FROM "
        "db2_indexes" +
        where + ")");
    t.Statements.push_back("DELETE FROM db2_indexes" + where);
    if (drop.Key->Rule == 'P')
        t.Statements.push_back("UPDATE db2_columns SET keyseq = 0" + TableWhere(table));
}

// SQLite cannot drop a key clause's index: the clause leaves the definition, its index becomes an index of
// its own (same columns, same order) that is then dropped, and the indexes of the later clauses take the
// numbers SQLite gives them when it reads the definition again.
void TDb2SqlDdlTranslator::DropKeyClause(TTranslation& t, const TName& table,
                                         const TDroppedConstraint& drop) {
    const std::string dropped = "~dropped key~";
    std::vector<std::string> indexChanges{
        "UPDATE sqlite_master SET name = " + SqlQuote(dropped) + ", sql = " +
        SqlQuote("CREATE UNIQUE INDEX " + SqlIdent(dropped) + " ON " + table.Sqlite() + " (" +
                 JoinedNames(drop.Key->Columns) + ")") +
        " WHERE type = 'index' AND name = " + SqlQuote(drop.ClauseIndexes[drop.ClauseIndex])};
    for (size_t i = drop.ClauseIndex + 1; i < drop.ClauseIndexes.size(); ++i)
        indexChanges.push_back("UPDATE sqlite_master SET name = " + SqlQuote(drop.ClauseIndexes[i - 1]) +
                               " WHERE type = 'index' AND name = " + SqlQuote(drop.ClauseIndexes[i]));
    EditDefinition(t, table, TUnitStatement() << "replace(sql, " + SqlQuote(", " + drop.KeyItem) + ", '')",
                   indexChanges);
    t.Statements.push_back("DROP INDEX " + SqlIdent(dropped));
}

void TDb2SqlDdlTranslator::AddColumn(TTranslation& t, const TName& table, const TColumnDef& def,
                                     size_t position) const {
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
    t.Statements.push_back(CatalogColumnRow("db2_columns", table, c, position));
}

void TDb2SqlDdlTranslator::Translate(const TAlterTable& alter, TTranslation& t) const {
    const TName& name = alter.Table;
    if (alter.DropForeignKey) DropForeignKey(t, *alter.DropForeignKey);
    if (alter.Drop) DropConstraint(t, name, *alter.Drop);
    if (!alter.RestartColumn.empty()) {
        std::string next = alter.RestartWith ? std::to_string(*alter.RestartWith) : "start";
        t.Statements.push_back("UPDATE db2_identity SET nextval = " + next + TableWhere(name) +
                               " AND colname = " + SqlQuote(alter.RestartColumn));
    }
    for (const auto& change : alter.Alterations) AlterColumn(t, name, change);
    for (const auto& addition : alter.Additions) {
        if (addition.Column) {
            AddColumn(t, name, *addition.Column, addition.Position);
            continue;
        }
        if (addition.ForeignKey && addition.ForeignKey->Check) {
            AddCheck(t, name, *addition.ForeignKey);
            continue;
        }
        if (addition.ForeignKey) {
            AddForeignKey(t, name, *addition.ForeignKey);
            continue;
        }
        const TKey& key = *addition.Key;
        RecordKeys(t, name, {key}, true);
        if (key.Rule != 'P') continue;
        for (size_t i = 0; i < key.Columns.size(); ++i)
            t.Statements.push_back("UPDATE db2_columns SET keyseq = " + std::to_string(i + 1) +
                                   TableWhere(name) + " AND colname = " + SqlQuote(key.Columns[i]));
    }
}

void TDb2SqlDdlTranslator::Translate(const TCreateIndex& create, TTranslation& t) const {
    const TName& index = create.Index;
    std::string cols;
    for (const auto& col : create.Columns)
        cols += (cols.empty() ? "" : ", ") + SqlIdent(col.Name) + (col.Desc ? " DESC" : " ASC");
    t.Statements.push_back(std::string("CREATE ") + (create.Unique ? "UNIQUE " : "") + "INDEX " +
                           SqlIdent(SqliteIndexName(index.Schema, index.Name)) + " ON " +
                           create.Table.Sqlite() + " (" + cols + ")");
    if (create.Unique && (!create.ExcludeNullKeys || create.Columns.size() > 1))
        t.Statements.push_back(NullKeysIndex(create));
    t.Statements.push_back("INSERT INTO db2_indexes VALUES (" + SqlQuote(index.Schema) + ", " +
                           SqlQuote(index.Name) + ", " + SqlQuote(create.Table.Schema) + ", " +
                           SqlQuote(create.Table.Name) + ", '" + (create.Unique ? "U" : "D") + "', " +
                           SqlQuote(FOwner) + ", db2_now('TIMESTAMP'), 0, " +
                           (create.ExcludeNullKeys ? "'N')" : "'Y')"));
    for (size_t i = 0; i < create.Columns.size(); ++i)
        t.Statements.push_back("INSERT INTO db2_indexcols VALUES (" + SqlQuote(index.Schema) + ", " +
                               SqlQuote(index.Name) + ", " + SqlQuote(create.Columns[i].Name) + ", " +
                               std::to_string(i + 1) + ", '" + (create.Columns[i].Desc ? "D" : "A") + "')");
}

void TDb2SqlDdlTranslator::Translate(const TCreateView& create, TTranslation& t) const {
    const TName& name = create.View;
    t.Statements.push_back("DROP VIEW IF EXISTS " + name.Sqlite());
    t.Statements.push_back("DELETE FROM db2_tables" + TableWhere(name));
    t.Statements.push_back("DELETE FROM db2_columns" + TableWhere(name));
    t.Statements.push_back("CREATE VIEW " + name.Sqlite() +
                           (create.Columns.empty() ? "" : " (" + JoinedNames(create.Columns) + ")") + " AS " +
                           FTranslator.Sql(*create.Query));
    t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(name.Schema) + ", " +
                           SqlQuote(FOwner) + ", db2_now('TIMESTAMP'))");
    t.Statements.push_back("INSERT INTO db2_tables VALUES (" + SqlQuote(name.Schema) + ", " +
                           SqlQuote(name.Name) + ", 'V', " + SqlQuote(FOwner) + ", db2_now('TIMESTAMP'))");
    // The view's columns enter the catalog as the engine describes them once created.
    t.Statements.push_back("SELECT db2_record_view(" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) +
                           ")");
}

void TDb2SqlDdlTranslator::Translate(const TCreateSchema& create, TTranslation& t) const {
    t.Statements.push_back("INSERT INTO db2_schemata VALUES (" + SqlQuote(create.Schema) + ", " +
                           SqlQuote(create.Owner) + ", db2_now('TIMESTAMP'))");
}

void TDb2SqlDdlTranslator::Translate(const TSequenceDef& def, TTranslation& t) const {
    const TSequenceInfo& seq = def.Sequence;
    std::string counter = " WHERE tabschema = " + SqlQuote(seq.Schema) +
                          " AND tabname = '' AND colname = " + SqlQuote(seq.Name);
    auto number = [](int64_t n) { return std::to_string(n); };
    if (!def.Alter) {
        if (def.Replace) DropSequence(t, {seq.Schema, seq.Name});
        t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(seq.Schema) + ", " +
                               SqlQuote(FOwner) + ", db2_now('TIMESTAMP'))");
        t.Statements.push_back(
            "INSERT INTO db2_sequences VALUES (" + SqlQuote(seq.Schema) + ", " + SqlQuote(seq.Name) + ", " +
            SqlQuote(seq.Type.TypeName()) + ", " + number(seq.Type.ColumnSize()) + ", " + number(seq.Start) +
            ", " + number(seq.Increment) + ", " + number(seq.Min) + ", " + number(seq.Max) + ", " +
            (seq.Cycle ? "'Y'" : "'N'") + ", " + SqlQuote(FOwner) + ", db2_now('TIMESTAMP'))");
        t.Statements.push_back("INSERT INTO db2_identity VALUES (" + SqlQuote(seq.Schema) + ", '', " +
                               SqlQuote(seq.Name) + ", " + number(seq.Start) + ", " + number(seq.Increment) +
                               ", " + number(seq.Start) + ")");
        return;
    }
    t.Statements.push_back(
        "UPDATE db2_sequences SET increment = " + number(seq.Increment) + ", minvalue = " + number(seq.Min) +
        ", maxvalue = " + number(seq.Max) + ", cycle = " + (seq.Cycle ? "'Y'" : "'N'") +
        " WHERE seqschema = " + SqlQuote(seq.Schema) + " AND seqname = " + SqlQuote(seq.Name));
    // The next value follows the last one given by the new increment.
    std::string next = def.Restart ? number(*def.Restart)
                                   : "CASE WHEN nextval = start THEN start ELSE nextval - increment + " +
                                         number(seq.Increment) + " END";
    t.Statements.push_back("UPDATE db2_identity SET nextval = " + next +
                           ", increment = " + number(seq.Increment) + counter);
}

void TDb2SqlDdlTranslator::Translate(const TDrop& drop, TTranslation& t) const {
    const TName& name = drop.Name;
    switch (drop.Kind) {
        case TDrop::EKind::Table:
            if (drop.Declared) {
                DropDeclared(t, name);
                return;
            }
            [[fallthrough]];
        case TDrop::EKind::View: {
            // The foreign keys of which the table is parent go first: they would act on the rows the drop
            // deletes.
            for (const auto& fk : drop.Dependents) DropForeignKey(t, fk);
            // Its own keys' triggers on their parents would refer to a table no longer there.
            for (const auto& fk : drop.ForeignKeys)
                for (auto& trigger : DropForeignKeyTriggers(fk.Schema, fk.Table, fk.Name))
                    t.Statements.push_back(trigger);
            t.Statements.push_back(
                std::string(drop.Kind == TDrop::EKind::View ? "DROP VIEW " : "DROP TABLE ") + name.Sqlite());
            std::string where = TableWhere(name);
            t.Statements.push_back(
                "DELETE FROM db2_indexcols WHERE (indschema, indname) IN (SELECT indschema, indname "
                "FROM db2_indexes" +
                where + ")");
            for (const char* table : {"db2_indexes", "db2_columns", "db2_identity", "db2_refcols",
                                      "db2_references", "db2_remarks", "db2_tables"})
                t.Statements.push_back(std::string("DELETE FROM ") + table + where);
            return;
        }
        case TDrop::EKind::Index: {
            t.Statements.push_back("DROP INDEX " + SqlIdent(drop.SqliteIndex));
            t.Statements.push_back("DROP INDEX IF EXISTS " + SqlIdent(NullKeysIndexName(drop.SqliteIndex)));
            std::string where =
                " WHERE indschema = " + SqlQuote(name.Schema) + " AND indname = " + SqlQuote(name.Name);
            t.Statements.push_back("DELETE FROM db2_indexcols" + where);
            t.Statements.push_back("DELETE FROM db2_indexes" + where);
            return;
        }
        case TDrop::EKind::Sequence:
            DropSequence(t, name);
            return;
        case TDrop::EKind::Schema:
            t.Statements.push_back(
                "SELECT db2_raise('42893', -478, 'The object type \"SCHEMA\" cannot be dropped because "
                "there is an object \"' || tabschema || '.' || tabname || '\" of type \"TABLE\" which "
                "depends on it.') FROM db2_tables WHERE tabschema = " +
                SqlQuote(name.Schema));
            t.Statements.push_back("DELETE FROM db2_schemata WHERE schemaname = " + SqlQuote(name.Schema));
            return;
    }
}

// The table and its catalog rows go to SQLite's temp schema, which is this connection's alone: the catalog's
// tables there are made with the first declared table.
void TDb2SqlDdlTranslator::Translate(const TDeclareTable& declare, TTranslation& t) const {
    const TName& name = declare.Table;
    if (declare.Replaces) DropDeclared(t, name);
    t.Statements.push_back(std::string("CREATE TABLE IF NOT EXISTS ") + DeclaredTablesTable +
                           "(tabname TEXT PRIMARY KEY, oncommit TEXT, onrollback TEXT)");
    t.Statements.push_back(
        std::string("CREATE TABLE IF NOT EXISTS ") + DeclaredColumnsTable +
        "(tabschema TEXT, tabname TEXT, colname TEXT, colno INTEGER, typename TEXT, "
        "length INTEGER, scale INTEGER, forbit INTEGER, nulls TEXT, dflt TEXT, dflt_sql TEXT, "
        "identity TEXT, keyseq INTEGER, PRIMARY KEY(tabname, colname))");
    t.Statements.push_back("CREATE TEMP TABLE " + name.Sqlite() + " (" + ColumnsSql(declare.Columns) + ")");
    t.Statements.push_back(std::string("INSERT INTO ") + DeclaredTablesTable + " VALUES (" +
                           SqlQuote(name.Name) + ", " + (declare.DeleteOnCommit ? "'D'" : "'P'") + ", " +
                           (declare.DeleteOnRollback ? "'D'" : "'P'") + ")");
    for (size_t i = 0; i < declare.Columns.size(); ++i)
        t.Statements.push_back(
            CatalogColumnRow(DeclaredColumnsTable, name, CatalogColumn(declare.Columns[i]), i));
}

void TDb2SqlDdlTranslator::DropDeclared(TTranslation& t, const TName& name) {
    t.Statements.push_back("DROP TABLE temp." + SqlIdent(name.Text()));
    t.Statements.push_back(std::string("DELETE FROM ") + DeclaredTablesTable +
                           " WHERE tabname = " + SqlQuote(name.Name));
    t.Statements.push_back(std::string("DELETE FROM ") + DeclaredColumnsTable +
                           " WHERE tabname = " + SqlQuote(name.Name));
}

// A view keeps the name it was defined with, as DB2 leaves it: it works again once that name is a table.
void TDb2SqlDdlTranslator::Translate(const TRenameTable& rename, TTranslation& t) const {
    TName to{rename.Table.Schema, rename.NewName};
    t.Statements.push_back("PRAGMA legacy_alter_table = ON");
    t.Statements.push_back("ALTER TABLE " + rename.Table.Sqlite() + " RENAME TO " + to.Sqlite());
    t.Statements.push_back("PRAGMA legacy_alter_table = OFF");
    for (const char* catalog : {"db2_tables", "db2_columns", "db2_indexes", "db2_identity", "db2_remarks"})
        t.Statements.push_back(std::string("UPDATE ") + catalog +
                               " SET tabname = " + SqlQuote(rename.NewName) + TableWhere(rename.Table));
}

void TDb2SqlDdlTranslator::Translate(const TTruncate& truncate, TTranslation& t) const {
    t.Statements.push_back("DELETE FROM " + truncate.Table.Sqlite());
    if (truncate.RestartIdentity)
        t.Statements.push_back("UPDATE db2_identity SET nextval = start" + TableWhere(truncate.Table));
}

}  // namespace db2sql
