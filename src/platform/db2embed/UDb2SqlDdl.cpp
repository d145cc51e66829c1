#include "UDb2SqlParser.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "UDb2Error.h"

namespace db2sql {

// --- DDL --------------------------------------------------------------------------------------

TTranslation TDb2SqlParser::Create()
{
    TTranslation t;
    t.Kind = EStmtKind::Ddl;
    if (AcceptKw("TABLE")) return CreateTable(t);
    if (AcceptKw("UNIQUE")) {
        ExpectKw("INDEX");
        return CreateIndex(t, true);
    }
    if (AcceptKw("INDEX")) return CreateIndex(t, false);
    if (AcceptKw("OR")) {
        ExpectKw("REPLACE");
        ExpectKw("VIEW");
        return CreateView(t);
    }
    if (AcceptKw("VIEW")) return CreateView(t);
    if (AcceptKw("SCHEMA")) {
        std::string schema = IsKw("AUTHORIZATION") ? "" : Identifier();
        std::string owner = Upper(FUser);
        if (AcceptKw("AUTHORIZATION")) owner = Identifier();
        if (schema.empty()) schema = owner;
        if (FCatalog.SchemaExists(schema))
            throw TDb2Error("42710", -601, "The name of the object to be created is identical to the existing name "
                                           "\"" + schema + "\" of type \"SCHEMA\".");
        t.Statements.push_back("INSERT INTO db2_schemata VALUES (" + SqlQuote(schema) + ", " + SqlQuote(owner) +
                               ", db2_now('TIMESTAMP'))");
        return t;
    }
    Fail("TABLE");
}

std::vector<std::string> TDb2SqlParser::KeyColumns()
{
    std::vector<std::string> cols;
    ExpectOp("(");
    do {
        cols.push_back(Identifier());
        AcceptKw("ASC") || AcceptKw("DESC");
    } while (AcceptOp(","));
    ExpectOp(")");
    return cols;
}

void TDb2SqlParser::References(TTableDef& def, const std::vector<std::string>& cols)
{
    TName parent = QualifiedName();
    std::string clause = "FOREIGN KEY (";
    for (size_t i = 0; i < cols.size(); ++i) clause += (i ? ", " : "") + SqlIdent(cols[i]);
    clause += ") REFERENCES " + parent.Sqlite();
    if (IsOp("(")) {
        auto pcols = KeyColumns();
        clause += " (";
        for (size_t i = 0; i < pcols.size(); ++i) clause += (i ? ", " : "") + SqlIdent(pcols[i]);
        clause += ")";
    }
    while (AcceptKw("ON")) {
        std::string event = AcceptKw("DELETE") ? "DELETE" : (ExpectKw("UPDATE"), "UPDATE");
        std::string action;
        if (AcceptKw("CASCADE")) action = "CASCADE";
        else if (AcceptKw("RESTRICT")) action = "RESTRICT";
        else if (AcceptKw("SET")) {
            ExpectKw("NULL");
            action = "SET NULL";
        } else {
            ExpectKw("NO");
            ExpectKw("ACTION");
            action = "NO ACTION";
        }
        clause += " ON " + event + " " + action;
    }
    def.Extra.push_back(clause);
}

void TDb2SqlParser::TableConstraint(TTableDef& def, const std::string& constraintName)
{
    if (AcceptKw("PRIMARY")) {
        ExpectKw("KEY");
        def.Keys.push_back({constraintName, 'P', KeyColumns()});
    } else if (AcceptKw("UNIQUE")) {
        def.Keys.push_back({constraintName, 'U', KeyColumns()});
    } else if (AcceptKw("FOREIGN")) {
        ExpectKw("KEY");
        auto cols = KeyColumns();
        ExpectKw("REFERENCES");
        References(def, cols);
    } else if (AcceptKw("CHECK")) {
        ExpectOp("(");
        std::string check = Expr();
        ExpectOp(")");
        def.Extra.push_back((constraintName.empty() ? "" : "CONSTRAINT " + SqlIdent(constraintName) + " ") +
                            "CHECK (" + check + ")");
    } else {
        Fail("PRIMARY");
    }
}

TColumnInfo TDb2SqlParser::ColumnDefinition(TTableDef& def, const std::vector<TColumnInfo>& existing)
{
    TColumnInfo c;
    c.Name = Identifier();
    // SQLite compares column names without case, so names differing only in case cannot coexist.
    for (const auto& other : existing)
        if (Upper(other.Name) == Upper(c.Name))
            throw TDb2Error("42711", -612, "\"" + c.Name + "\" is a duplicate name.");
    c.Type = DataType();
    int64_t start = 1, increment = 1;
    while (true) {
        if (AcceptKw("NOT")) {
            if (AcceptKw("LOGGED") || AcceptKw("COMPACT")) continue;
            ExpectKw("NULL");
            c.Nullable = false;
        } else if (AcceptKw("NULL")) {
            c.Nullable = true;
        } else if (IsKw("WITH") && IsKw("DEFAULT", 1)) {
            ++FPos;
        } else if (AcceptKw("DEFAULT")) {
            bool hasValue = !(IsKw("NOT") || IsOp(",") || IsOp(")") ||
                              IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("CONSTRAINT") || IsKw("CHECK") ||
                              IsKw("REFERENCES") || IsKw("GENERATED"));
            if (hasValue) {
                size_t start = FPos;
                c.DefaultSql = Unary().Sql;
                for (size_t i = start; i < FPos; ++i)
                    c.DefaultText += (i > start ? " " : "") +
                                     (FTokens[i].Type == ETok::String ? SqlQuote(FTokens[i].Text) : FTokens[i].Raw);
                if (c.DefaultSql == "NULL") c.DefaultSql.clear();
            } else {
                // DEFAULT without a value: the type's own default.
                if (c.Type.IsNumeric() || c.Type.Kind == EDb2Kind::Boolean) c.DefaultSql = c.DefaultText = "0";
                else if (c.Type.Kind == EDb2Kind::Date) c.DefaultSql = "db2_now('DATE')", c.DefaultText = "CURRENT DATE";
                else if (c.Type.Kind == EDb2Kind::Time) c.DefaultSql = "db2_now('TIME')", c.DefaultText = "CURRENT TIME";
                else if (c.Type.Kind == EDb2Kind::Timestamp) c.DefaultSql = "db2_now('TIMESTAMP')", c.DefaultText = "CURRENT TIMESTAMP";
                else if (c.Type.IsBinary()) c.DefaultSql = "X''", c.DefaultText = "X''";
                else c.DefaultSql = c.DefaultText = "''";
            }
        } else if (AcceptKw("GENERATED")) {
            if (AcceptKw("ALWAYS")) c.Identity = 'A';
            else {
                ExpectKw("BY");
                ExpectKw("DEFAULT");
                c.Identity = 'D';
            }
            ExpectKw("AS");
            ExpectKw("IDENTITY");
            if (c.Type.Kind != EDb2Kind::SmallInt && c.Type.Kind != EDb2Kind::Integer &&
                c.Type.Kind != EDb2Kind::BigInt && !(c.Type.Kind == EDb2Kind::Decimal && c.Type.Scale == 0))
                throw TDb2Error("42815", -408, "The data type of the identity column \"" + c.Name + "\" is not valid.");
            c.Nullable = false;
            if (AcceptOp("(")) {
                do {
                    if (AcceptKw("START")) {
                        ExpectKw("WITH");
                        bool neg = AcceptOp("-");
                        start = Integer() * (neg ? -1 : 1);
                    } else if (AcceptKw("INCREMENT")) {
                        ExpectKw("BY");
                        bool neg = AcceptOp("-");
                        increment = Integer() * (neg ? -1 : 1);
                    } else if (AcceptKw("NO")) {
                        Identifier();
                    } else if (AcceptKw("CACHE") || AcceptKw("MINVALUE") || AcceptKw("MAXVALUE")) {
                        AcceptOp("-");
                        Integer();
                    } else if (AcceptKw("CYCLE") || AcceptKw("ORDER")) {
                    } else {
                        Fail("START");
                    }
                } while (AcceptOp(",") || (!IsOp(")") && Peek().Type != ETok::End));
                ExpectOp(")");
            }
            if (increment == 0) increment = 1;
            def.Identities.push_back({c.Name, start, increment});
        } else if (AcceptKw("CONSTRAINT")) {
            std::string cname = Identifier();
            if (AcceptKw("PRIMARY")) {
                ExpectKw("KEY");
                def.Keys.push_back({cname, 'P', {c.Name}});
            } else if (AcceptKw("UNIQUE")) {
                def.Keys.push_back({cname, 'U', {c.Name}});
            } else if (AcceptKw("REFERENCES")) {
                References(def, {c.Name});
            } else {
                ExpectKw("CHECK");
                ExpectOp("(");
                def.Extra.push_back("CONSTRAINT " + SqlIdent(cname) + " CHECK (" + Expr() + ")");
                ExpectOp(")");
            }
        } else if (AcceptKw("PRIMARY")) {
            ExpectKw("KEY");
            def.Keys.push_back({"", 'P', {c.Name}});
        } else if (AcceptKw("UNIQUE")) {
            def.Keys.push_back({"", 'U', {c.Name}});
        } else if (AcceptKw("REFERENCES")) {
            References(def, {c.Name});
        } else if (AcceptKw("CHECK")) {
            ExpectOp("(");
            def.Extra.push_back("CHECK (" + Expr() + ")");
            ExpectOp(")");
        } else if (AcceptKw("INLINE")) {
            ExpectKw("LENGTH");
            Integer();
        } else if (AcceptKw("LOGGED") || AcceptKw("COMPACT")) {
        } else if (AcceptKw("CCSID")) {
            Identifier();
        } else {
            break;
        }
    }
    return c;
}

// Keys must name existing NOT NULL columns; the primary key's columns get their KEYSEQ.
void TDb2SqlParser::CheckKeys(const TName& name, std::vector<TColumnInfo>& columns, const std::vector<TKey>& keys)
{
    for (const auto& key : keys) {
        for (size_t i = 0; i < key.Columns.size(); ++i) {
            auto it = std::find_if(columns.begin(), columns.end(),
                                   [&](const TColumnInfo& c) { return c.Name == key.Columns[i]; });
            if (it == columns.end())
                throw TDb2Error("42703", -205, "Column, attribute, or period \"" + key.Columns[i] +
                                                   "\" is not defined in table \"" + name.Text() + "\".");
            if (it->Nullable)
                throw TDb2Error("42831", -542, "\"" + it->Name + "\" cannot be a column of a primary key or unique "
                                               "key because it can contain null values.");
            if (key.Rule == 'P') it->KeySeq = static_cast<int>(i + 1);
        }
    }
}

std::string TDb2SqlParser::CatalogColumnRow(const TName& name, const TColumnInfo& c, size_t colno)
{
    bool bit = c.Type.IsBitData();
    return "INSERT INTO db2_columns VALUES (" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) + ", " +
           SqlQuote(c.Name) + ", " + std::to_string(colno) + ", " + SqlQuote(c.Type.TypeName()) + ", " +
           std::to_string(c.Type.CatalogLength()) + ", " + std::to_string(c.Type.CatalogScale()) + ", " +
           (bit ? "1" : "0") + ", " + (c.Nullable ? "'Y'" : "'N'") + ", " +
           (c.DefaultText.empty() ? "NULL" : SqlQuote(c.DefaultText)) + ", " +
           (c.DefaultSql.empty() ? "NULL" : SqlQuote(c.DefaultSql)) + ", " + SqlQuote(std::string(1, c.Identity)) +
           ", " + std::to_string(c.KeySeq) + ")";
}

// Catalog rows of the indexes that carry primary keys and unique constraints; `withIndex` also creates
// the SQLite index (keys added to an existing table).
void TDb2SqlParser::RecordKeys(TTranslation& t, const TName& name, const std::vector<TKey>& keys, bool withIndex)
{
    for (const auto& key : keys) {
        bool generated = key.Name.empty();
        std::string indSchema = generated ? "SYSIBM" : name.Schema;
        std::string indName = generated ? GeneratedIndexPlaceholder : key.Name;
        if (!generated && FCatalog.IndexExists(indSchema, indName))
            throw TDb2Error("42710", -601, "The name of the object to be created is identical to the existing name "
                                           "\"" + indSchema + "." + indName + "\" of type \"INDEX\".");
        int nameNo = generated ? t.GeneratedNameCount++ : -1;
        auto push = [&](std::string sql) {
            // The name comes before any column name, which might hold the placeholder's text too.
            if (generated) t.GeneratedNames.push_back({t.Statements.size(), sql.find(GeneratedIndexPlaceholder), nameNo});
            t.Statements.push_back(std::move(sql));
        };
        if (withIndex) {
            std::string cols;
            for (const auto& c : key.Columns) cols += (cols.empty() ? "" : ", ") + SqlIdent(c);
            push("CREATE UNIQUE INDEX " + SqlIdent(SqliteIndexName(indSchema, indName)) + " ON " + name.Sqlite() +
                 " (" + cols + ")");
        }
        push("INSERT INTO db2_indexes VALUES (" + SqlQuote(indSchema) + ", " + SqlQuote(indName) + ", " +
             SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) + ", '" + key.Rule + "', " + SqlQuote(Upper(FUser)) +
             ", db2_now('TIMESTAMP'), 1)");
        for (size_t i = 0; i < key.Columns.size(); ++i)
            push("INSERT INTO db2_indexcols VALUES (" + SqlQuote(indSchema) + ", " + SqlQuote(indName) + ", " +
                 SqlQuote(key.Columns[i]) + ", " + std::to_string(i + 1) + ", 'A')");
    }
}

TTranslation TDb2SqlParser::CreateTable(TTranslation& t)
{
    TName name = QualifiedName();
    if (name.Schema.rfind("SYS", 0) == 0)
        throw TDb2Error("42939", -707, "The name \"" + name.Text() + "\" cannot be used because the specified "
                                       "identifier is reserved for system use.");
    if (FCatalog.FindTable(name.Schema, name.Name))
        throw TDb2Error("42710", -601, "The name of the object to be created is identical to the existing name \"" +
                                           name.Text() + "\" of type \"TABLE\".");
    ExpectOp("(");
    TTableDef def;
    std::vector<TColumnInfo> columns;
    do {
        if (AcceptKw("CONSTRAINT")) TableConstraint(def, Identifier());
        else if (IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") || IsKw("CHECK")) TableConstraint(def, "");
        else columns.push_back(ColumnDefinition(def, columns));
    } while (AcceptOp(","));
    ExpectOp(")");
    // Storage options that have no meaning here.
    while (Peek().Type != ETok::End) {
        if (AcceptKw("IN") || AcceptKw("INDEX") || AcceptKw("LONG")) {
            AcceptKw("IN");
            Identifier();
        } else if (AcceptKw("ORGANIZE")) {
            ExpectKw("BY");
            Identifier();
        } else if (AcceptKw("COMPRESS") || AcceptKw("CCSID")) {
            Identifier();
        } else if (AcceptKw("DATA")) {
            ExpectKw("CAPTURE");
            Identifier();
        } else if (AcceptKw("NOT")) {
            ExpectKw("LOGGED");
            ExpectKw("INITIALLY");
        } else {
            Fail("END-OF-STATEMENT");
        }
    }
    if (std::count_if(def.Keys.begin(), def.Keys.end(), [](const TKey& k) { return k.Rule == 'P'; }) > 1)
        throw TDb2Error("42889", -624, "The table \"" + name.Text() + "\" already has a \"PRIMARY KEY\".");
    CheckKeys(name, columns, def.Keys);
    std::string sql = "CREATE TABLE " + name.Sqlite() + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        sql += (i ? ", " : "") + SqlIdent(c.Name) + " " + c.Type.SqliteDecl() + (c.Nullable ? "" : " NOT NULL");
    }
    for (const auto& key : def.Keys) {
        sql += key.Rule == 'P' ? ", PRIMARY KEY (" : ", UNIQUE (";
        for (size_t i = 0; i < key.Columns.size(); ++i) sql += (i ? ", " : "") + SqlIdent(key.Columns[i]);
        sql += ")";
    }
    for (const auto& e : def.Extra) sql += ", " + e;
    sql += ")";
    t.Statements.push_back(sql);
    std::string owner = SqlQuote(Upper(FUser));
    t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(name.Schema) + ", " + owner +
                           ", db2_now('TIMESTAMP'))");
    t.Statements.push_back("INSERT INTO db2_tables VALUES (" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) +
                           ", 'T', " + owner + ", db2_now('TIMESTAMP'))");
    for (size_t i = 0; i < columns.size(); ++i) t.Statements.push_back(CatalogColumnRow(name, columns[i], i));
    for (const auto& id : def.Identities)
        t.Statements.push_back("INSERT INTO db2_identity VALUES (" + SqlQuote(name.Schema) + ", " +
                               SqlQuote(name.Name) + ", " + SqlQuote(id.Column) + ", " + std::to_string(id.Start) +
                               ", " + std::to_string(id.Increment) + ", " + std::to_string(id.Start) + ")");
    RecordKeys(t, name, def.Keys, false);
    return t;
}

// ALTER COLUMN c RESTART [WITH n]: the identity's next value, its start value without n.
void TDb2SqlParser::RestartIdentity(TTranslation& t, const TName& name, const TTableInfo& table)
{
    AcceptKw("COLUMN");
    const TColumnInfo& column = RequireColumn(table, Identifier());
    ExpectKw("RESTART");
    std::string next = "start";
    if (AcceptKw("WITH")) {
        bool negative = AcceptOp("-");
        next = std::to_string(negative ? -Integer() : Integer());
    }
    if (column.Identity == ' ')
        throw TDb2Error("42837", -190, "ALTER TABLE \"" + name.Text() + "\" specified attributes for column \"" +
                                           column.Name + "\" that are not compatible with the existing column.");
    t.Statements.push_back("UPDATE db2_identity SET nextval = " + next + " WHERE tabschema = " + SqlQuote(name.Schema) +
                           " AND tabname = " + SqlQuote(name.Name) + " AND colname = " + SqlQuote(column.Name));
}

TTranslation TDb2SqlParser::AlterTable(TTranslation& t)
{
    TName name = QualifiedName();
    TTableInfo table = RequireTable(name);
    if (table.Type != 'T') throw TDb2Error("42809", -159, "The statement references \"" + name.Text() +
                                                              "\" which identifies a \"VIEW\" rather than a \"TABLE\".");
    std::vector<TColumnInfo> columns = table.Columns;
    bool hasPrimary = std::any_of(columns.begin(), columns.end(), [](const TColumnInfo& c) { return c.KeySeq > 0; });
    if (AcceptKw("ALTER")) {
        RestartIdentity(t, name, table);
        return t;
    }
    ExpectKw("ADD");
    do {
        TTableDef def;
        bool constraint = AcceptKw("CONSTRAINT");
        if (constraint || IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") || IsKw("CHECK")) {
            TableConstraint(def, constraint ? Identifier() : "");
            if (!def.Extra.empty())
                throw TDb2Error("42997", -270, "Function not supported (Reason code = \"ADD FOREIGN KEY or CHECK to "
                                               "an existing table\").");
            if (def.Keys[0].Rule == 'P' && hasPrimary)
                throw TDb2Error("42889", -624, "The table \"" + name.Text() + "\" already has a \"PRIMARY KEY\".");
            CheckKeys(name, columns, def.Keys);
            RecordKeys(t, name, def.Keys, true);
            if (def.Keys[0].Rule == 'P') {
                hasPrimary = true;
                for (size_t i = 0; i < def.Keys[0].Columns.size(); ++i)
                    t.Statements.push_back("UPDATE db2_columns SET keyseq = " + std::to_string(i + 1) +
                                           " WHERE tabschema = " + SqlQuote(name.Schema) + " AND tabname = " +
                                           SqlQuote(name.Name) + " AND colname = " + SqlQuote(def.Keys[0].Columns[i]));
            }
            continue;
        }
        AcceptKw("COLUMN");
        TColumnInfo c = ColumnDefinition(def, columns);
        if (!def.Keys.empty() || !def.Extra.empty() || c.Identity != ' ')
            throw TDb2Error("42997", -270, "Function not supported (Reason code = \"constraint or identity on an "
                                           "added column\").");
        if (!c.Nullable && c.DefaultSql.empty())
            throw TDb2Error("42601", -193, "In an ALTER TABLE statement, the column \"" + c.Name + "\" has been "
                                           "specified as NOT NULL and either the DEFAULT clause was not specified or "
                                           "was specified as DEFAULT NULL.");
        // SQLite takes only a constant default for an added column (and then NOT NULL); existing rows get the
        // typed default by UPDATE. A computed default leaves the added column's NOT NULL unchecked.
        const std::string& d = c.DefaultSql;
        bool constant = !d.empty() && (d.find_first_not_of("-0123456789.") == std::string::npos ||
                                       (d.size() >= 2 && d.front() == '\'' && d.back() == '\''));
        t.Statements.push_back("ALTER TABLE " + name.Sqlite() + " ADD COLUMN " + SqlIdent(c.Name) + " " +
                               c.Type.SqliteDecl() + (constant ? " DEFAULT " + d : "") +
                               (constant && !c.Nullable ? " NOT NULL" : ""));
        if (!c.DefaultSql.empty())
            t.Statements.push_back("UPDATE " + name.Sqlite() + " SET " + SqlIdent(c.Name) + " = " +
                                   Assign(c.DefaultSql, c));
        t.Statements.push_back(CatalogColumnRow(name, c, columns.size()));
        columns.push_back(c);
    } while (AcceptKw("ADD"));
    return t;
}

// A unique index of DB2 holds one key with NULLs as it holds any other (SQLite's holds any number): a second
// index over the rows that have a NULL in the key compares each column as (is null, value), so that NULL
// equals NULL there.
std::string NullKeysIndex(const TName& index, const TName& tableName, const TTableInfo& table,
                          const std::vector<std::pair<std::string, char>>& cols)
{
    std::string keys, anyNull;
    for (const auto& col : cols) {
        std::string decl = table.Find(col.first)->Type.SqliteDecl();
        auto collate = decl.find(" COLLATE ");
        std::string ref = SqlIdent(col.first);
        keys += (keys.empty() ? "" : ", ") + ref + " IS NULL, ifnull(" + ref + ", 0)" +
                (collate == std::string::npos ? "" : decl.substr(collate));
        anyNull += (anyNull.empty() ? "" : " OR ") + ref + " IS NULL";
    }
    return "CREATE UNIQUE INDEX " + SqlIdent(NullKeysIndexName(SqliteIndexName(index.Schema, index.Name))) + " ON " +
           tableName.Sqlite() + " (" + keys + ") WHERE " + anyNull;
}

TTranslation TDb2SqlParser::CreateIndex(TTranslation& t, bool unique)
{
    TName index = QualifiedName();
    ExpectKw("ON");
    TName tableName = QualifiedName();
    TTableInfo table = RequireTable(tableName);
    if (FCatalog.IndexExists(index.Schema, index.Name))
        throw TDb2Error("42710", -601, "The name of the object to be created is identical to the existing name \"" +
                                           index.Text() + "\" of type \"INDEX\".");
    ExpectOp("(");
    std::vector<std::pair<std::string, char>> cols;
    do {
        std::string col = RequireColumn(table, Identifier()).Name;
        char order = AcceptKw("DESC") ? 'D' : (AcceptKw("ASC"), 'A');
        cols.push_back({col, order});
    } while (AcceptOp(","));
    ExpectOp(")");
    bool excludeNullKeys = false;
    while (Peek().Type != ETok::End) {
        if (AcceptKw("EXCLUDE")) {
            ExpectKw("NULL");
            ExpectKw("KEYS");
            excludeNullKeys = true;
        } else if (AcceptKw("INCLUDE")) {
            ExpectOp("(");
            do Identifier(); while (AcceptOp(","));
            ExpectOp(")");
        } else if (AcceptKw("ALLOW") || AcceptKw("DISALLOW")) {
            ExpectKw("REVERSE");
            ExpectKw("SCANS");
        } else if (AcceptKw("CLUSTER") || AcceptKw("COMPRESS") || AcceptKw("PCTFREE") || AcceptKw("MINPCTUSED")) {
            if (Peek().Type != ETok::End) ++FPos;
        } else {
            Fail("END-OF-STATEMENT");
        }
    }
    std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                      SqlIdent(SqliteIndexName(index.Schema, index.Name)) + " ON " +
                      tableName.Sqlite() + " (";
    for (size_t i = 0; i < cols.size(); ++i)
        sql += (i ? ", " : "") + SqlIdent(cols[i].first) + (cols[i].second == 'D' ? " DESC" : " ASC");
    t.Statements.push_back(sql + ")");
    if (unique && !excludeNullKeys) t.Statements.push_back(NullKeysIndex(index, tableName, table, cols));
    t.Statements.push_back("INSERT INTO db2_indexes VALUES (" + SqlQuote(index.Schema) + ", " + SqlQuote(index.Name) +
                           ", " + SqlQuote(tableName.Schema) + ", " + SqlQuote(tableName.Name) + ", '" +
                           (unique ? "U" : "D") + "', " + SqlQuote(Upper(FUser)) + ", db2_now('TIMESTAMP'), 0)");
    for (size_t i = 0; i < cols.size(); ++i)
        t.Statements.push_back("INSERT INTO db2_indexcols VALUES (" + SqlQuote(index.Schema) + ", " +
                               SqlQuote(index.Name) + ", " + SqlQuote(cols[i].first) + ", " + std::to_string(i + 1) +
                               ", '" + cols[i].second + "')");
    return t;
}

TTranslation TDb2SqlParser::CreateView(TTranslation& t)
{
    TName name = QualifiedName();
    std::string columns;
    if (AcceptOp("(")) {
        do columns += (columns.empty() ? "" : ", ") + SqlIdent(Identifier()); while (AcceptOp(","));
        ExpectOp(")");
    }
    ExpectKw("AS");
    std::string select = FTranslator.Sql(FullSelect());
    t.Statements.push_back("DROP VIEW IF EXISTS " + name.Sqlite());
    t.Statements.push_back("DELETE FROM db2_tables WHERE tabschema = " + SqlQuote(name.Schema) +
                           " AND tabname = " + SqlQuote(name.Name));
    t.Statements.push_back("DELETE FROM db2_columns WHERE tabschema = " + SqlQuote(name.Schema) +
                           " AND tabname = " + SqlQuote(name.Name));
    t.Statements.push_back("CREATE VIEW " + name.Sqlite() + (columns.empty() ? "" : " (" + columns + ")") + " AS " +
                           select);
    t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(name.Schema) + ", " +
                           SqlQuote(Upper(FUser)) + ", db2_now('TIMESTAMP'))");
    t.Statements.push_back("INSERT INTO db2_tables VALUES (" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) +
                           ", 'V', " + SqlQuote(Upper(FUser)) + ", db2_now('TIMESTAMP'))");
    // The view's columns enter the catalog as the engine describes them once created.
    t.Statements.push_back("SELECT db2_record_view(" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) + ")");
    return t;
}

TTranslation TDb2SqlParser::Drop()
{
    TTranslation t;
    t.Kind = EStmtKind::Ddl;
    auto removeTableRows = [&](const TName& name) {
        std::string where = " WHERE tabschema = " + SqlQuote(name.Schema) + " AND tabname = " + SqlQuote(name.Name);
        t.Statements.push_back("DELETE FROM db2_indexcols WHERE (indschema, indname) IN (SELECT indschema, indname "
                               "FROM db2_indexes" + where + ")");
        for (const char* table : {"db2_indexes", "db2_columns", "db2_identity", "db2_tables"})
            t.Statements.push_back(std::string("DELETE FROM ") + table + where);
    };
    if (AcceptKw("TABLE") || AcceptKw("VIEW")) {
        bool view = FTokens[FPos - 1].Text == "VIEW";
        TName name = QualifiedName();
        auto table = FCatalog.FindTable(name.Schema, name.Name);
        if (!table || (table->Type == 'V') != view)
            throw TDb2Error("42704", -204, "\"" + name.Text() + "\" is an undefined name.");
        t.Statements.push_back(std::string(view ? "DROP VIEW " : "DROP TABLE ") + name.Sqlite());
        removeTableRows(name);
        return t;
    }
    if (AcceptKw("INDEX")) {
        TName name = QualifiedName();
        char rule = 'D';
        if (!FCatalog.IndexExists(name.Schema, name.Name, &rule))
            throw TDb2Error("42704", -204, "\"" + name.Text() + "\" is an undefined name.");
        std::string sqliteName = rule == 'P' ? "" : FCatalog.StandaloneIndex(name.Schema, name.Name);
        if (sqliteName.empty())
            throw TDb2Error("42917", -669, "A system required index cannot be dropped explicitly.");
        t.Statements.push_back("DROP INDEX " + SqlIdent(sqliteName));
        t.Statements.push_back("DROP INDEX IF EXISTS " + SqlIdent(NullKeysIndexName(sqliteName)));
        std::string where = " WHERE indschema = " + SqlQuote(name.Schema) + " AND indname = " + SqlQuote(name.Name);
        t.Statements.push_back("DELETE FROM db2_indexcols" + where);
        t.Statements.push_back("DELETE FROM db2_indexes" + where);
        return t;
    }
    if (AcceptKw("SCHEMA")) {
        std::string schema = Identifier();
        AcceptKw("RESTRICT");
        if (!FCatalog.SchemaExists(schema))
            throw TDb2Error("42704", -204, "\"" + schema + "\" is an undefined name.");
        t.Statements.push_back("SELECT db2_raise('42893', -478, 'The object type \"SCHEMA\" cannot be dropped because "
                               "there is an object \"' || tabschema || '.' || tabname || '\" of type \"TABLE\" which "
                               "depends on it.') FROM db2_tables WHERE tabschema = " + SqlQuote(schema));
        t.Statements.push_back("DELETE FROM db2_schemata WHERE schemaname = " + SqlQuote(schema));
        return t;
    }
    Fail("TABLE");
}

TTranslation TDb2SqlParser::Truncate()
{
    TTranslation t;
    t.Kind = EStmtKind::Ddl;
    AcceptKw("TABLE");
    TName name = QualifiedName();
    auto table = RequireTable(name);
    if (table.Type != 'T') throw TDb2Error("42809", -159, "The statement references \"" + name.Text() +
                                                              "\" which identifies a \"VIEW\" rather than a \"TABLE\".");
    if (AcceptKw("DROP") || AcceptKw("REUSE")) ExpectKw("STORAGE");
    if (AcceptKw("IGNORE")) {
        ExpectKw("DELETE");
        ExpectKw("TRIGGERS");
    } else if (AcceptKw("RESTRICT")) {
        ExpectKw("WHEN");
        ExpectKw("DELETE");
        ExpectKw("TRIGGERS");
    }
    bool restart = false;
    if (AcceptKw("CONTINUE")) ExpectKw("IDENTITY");
    else if (AcceptKw("RESTART")) {
        ExpectKw("IDENTITY");
        restart = true;
    }
    ExpectKw("IMMEDIATE");
    t.Statements.push_back("DELETE FROM " + name.Sqlite());
    if (restart)
        t.Statements.push_back("UPDATE db2_identity SET nextval = start WHERE tabschema = " + SqlQuote(name.Schema) +
                               " AND tabname = " + SqlQuote(name.Name));
    return t;
}

} // namespace db2sql
