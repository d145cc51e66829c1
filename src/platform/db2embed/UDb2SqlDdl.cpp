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

// --- DDL ---

namespace {

[[noreturn]] void DuplicateName(const std::string& name) {
    throw TDb2Error("42711", -612, "\"" + name + "\" is a duplicate name.");
}

// Names must differ without regard to case, as SQLite compares them.
void CheckDistinct(const std::vector<std::string>& names) {
    std::set<std::string> seen;
    for (const auto& name : names)
        if (!seen.insert(Upper(name)).second) DuplicateName(name);
}

// The result columns a view takes from its fullselect, as far as they are known before it runs; an
// expression needs its name from the view's column list.
std::vector<std::string> ResultNames(const TFullSelect& query) {
    std::vector<std::string> names;
    const TSelectTerm& first = query.Terms[0];
    if (first.Kind != TSelectTerm::EKind::Select) return names;
    for (const auto& item : first.Select.Items) {
        if (item.Kind != TSelectItem::EKind::Value) return {};
        if (!item.Named)
            throw TDb2Error("42908", -153, "The statement does not include a required column list.");
        names.push_back(item.Name);
    }
    return names;
}

// Whether a column takes a value other than NULL where none is given.
bool GivesDefault(const TColumnDef& def) {
    if (!def.Default) return def.TypeDefault;
    return def.Default->Kind != EExpr::Leaf || def.Default->Sql != "NULL";
}

// A constant default must be assignable to its column, which DB2 checks when the table is defined (here the
// assignment would fail only when a row takes the default).
void CheckConstantDefault(const TColumnInfo& c, const std::vector<TToken>& tokens) {
    bool negative = tokens.size() == 2 && tokens[0].Type == ETok::Op && tokens[0].Text == "-";
    const TToken& value = tokens.back();
    if (tokens.size() != 1 && !negative) return;
    if (value.Type != ETok::String && value.Type != ETok::Number) return;
    std::string text = (negative ? "-" : "") + value.Text;
    const TDb2Type& type = c.Type;
    bool valid = true;
    try {
        if (type.Kind == EDb2Kind::SmallInt || type.Kind == EDb2Kind::Integer ||
            type.Kind == EDb2Kind::BigInt) {
            double limit = type.Kind == EDb2Kind::SmallInt  ? 32767.0
                           : type.Kind == EDb2Kind::Integer ? 2147483647.0
                                                            : 9223372036854775807.0;
            auto exact = ParseInteger(text);
            double v = exact ? static_cast<double>(*exact) : ParseNumber(text);
            // An exact integer of BIGINT's range fits a BIGINT; a fraction is truncated on assignment.
            if (exact)
                valid = type.Kind == EDb2Kind::BigInt || (v >= -limit - 1 && v <= limit);
            else
                valid = v > -limit - 2 && v < limit + 1;
        } else if (type.Kind == EDb2Kind::Decimal) {
            NormalizeDecimal(text, static_cast<int>(type.Length), type.Scale);
        } else if (type.Kind == EDb2Kind::Date && value.Type == ETok::String) {
            NormalizeDate(text);
        } else if (type.Kind == EDb2Kind::Time && value.Type == ETok::String) {
            NormalizeTime(text);
        } else if (type.Kind == EDb2Kind::Timestamp && value.Type == ETok::String) {
            NormalizeTimestamp(text, static_cast<int>(type.Length));
        } else if ((type.Kind == EDb2Kind::Char || type.Kind == EDb2Kind::VarChar) &&
                   value.Type == ETok::String) {
            // Trailing blanks beyond the length are dropped on assignment.
            valid = text.find_last_not_of(' ') + 1 <= static_cast<size_t>(type.Length);
        }
    } catch (const TDb2Error&) {
        valid = false;
    }
    if (!valid)
        throw TDb2Error(
            "42894", -574,
            "DEFAULT value or IDENTITY attribute value is not valid for column \"" + c.Name + "\".");
}

[[noreturn]] void ColumnNotInTable(const std::string& column, const TName& table) {
    throw TDb2Error(
        "42703", -205,
        "Column, attribute, or period \"" + column + "\" is not defined in table \"" + table.Text() + "\".");
}

bool HasSubquery(const TExpr& e) {
    if (e.Query) return true;
    for (const auto& arg : e.Args)
        if (HasSubquery(arg)) return true;
    for (const auto& step : e.Steps) {
        if (step.Subquery) return true;
        for (const auto& arg : step.Args)
            if (HasSubquery(arg)) return true;
    }
    return false;
}

const TColumnInfo* FindColumn(const std::vector<TColumnInfo>& columns, const std::string& name) {
    auto it =
        std::find_if(columns.begin(), columns.end(), [&](const TColumnInfo& c) { return c.Name == name; });
    return it == columns.end() ? nullptr : &*it;
}

// The primary key of the parent when the foreign key names no parent columns, else the parent's primary key
// or unique constraint of just those columns, in any order.
const TKey& ParentKey(const TConstraint& fk, const std::vector<TKey>& keys, const std::string& fkName) {
    std::set<std::string> named(fk.ParentColumns.begin(), fk.ParentColumns.end());
    for (const auto& key : keys) {
        bool match = fk.ParentColumns.empty()
                         ? key.Rule == 'P'
                         : named == std::set<std::string>(key.Columns.begin(), key.Columns.end());
        if (match) return key;
    }
    if (fk.ParentColumns.empty())
        throw TDb2Error("42888", -539, "Table \"" + fk.Parent.Text() + "\" does not have a \"PRIMARY\" key.");
    throw TDb2Error("42890", -573,
                    "A column list specified in the references clause of constraint \"" + fkName +
                        "\" does not identify a unique constraint of the parent table or nickname \"" +
                        fk.Parent.Text() + "\".");
}

// Keys agree in data type, length and scale.
bool SameDescription(const TDb2Type& a, const TDb2Type& b) {
    return a.TypeName() == b.TypeName() && a.IsBitData() == b.IsBitData() &&
           a.CatalogLength() == b.CatalogLength() && a.CatalogScale() == b.CatalogScale();
}

}  // namespace

TStatement TDb2SqlParser::Create() {
    TStatement t;
    t.Kind = EStmtKind::Ddl;
    if (AcceptKw("TABLE")) {
        t.Node = CreateTable();
    } else if (AcceptKw("UNIQUE")) {
        ExpectKw("INDEX");
        t.Node = CreateIndex(true);
    } else if (AcceptKw("INDEX")) {
        t.Node = CreateIndex(false);
    } else if (AcceptKw("OR")) {
        ExpectKw("REPLACE");
        if (AcceptKw("SEQUENCE")) {
            t.Node = CreateSequence(true);
        } else {
            ExpectKw("VIEW");
            t.Node = CreateView(true);
        }
    } else if (AcceptKw("VIEW")) {
        t.Node = CreateView(false);
    } else if (AcceptKw("SCHEMA")) {
        t.Node = CreateSchema();
    } else if (AcceptKw("SEQUENCE")) {
        t.Node = CreateSequence(false);
    } else {
        Fail("TABLE");
    }
    return t;
}

TCreateSchema TDb2SqlParser::CreateSchema() {
    TCreateSchema create;
    create.Schema = IsKw("AUTHORIZATION") ? "" : Identifier();
    create.Owner = Upper(FUser);
    if (AcceptKw("AUTHORIZATION")) create.Owner = Identifier();
    if (create.Schema.empty()) create.Schema = create.Owner;
    if (FCatalog.SchemaExists(create.Schema)) ObjectExists(create.Schema, "SCHEMA");
    return create;
}

std::vector<std::string> TDb2SqlParser::KeyColumns() {
    std::vector<std::string> cols;
    ExpectOp("(");
    do {
        cols.push_back(Identifier());
        if (std::count(cols.begin(), cols.end(), cols.back()) > 1)
            throw TDb2Error("42709", -537,
                            "The PRIMARY KEY, FOREIGN KEY, UNIQUE, or PARTITIONING KEY clause of a "
                            "statement includes a duplicate column.");
        AcceptKw("ASC") || AcceptKw("DESC");
    } while (AcceptOp(","));
    ExpectOp(")");
    return cols;
}

// REFERENCES parent [(columns)] [ON DELETE rule] [ON UPDATE rule], its keyword read. A parent key is updated
// under RESTRICT or NO ACTION only.
TConstraint TDb2SqlParser::References(const std::string& constraintName,
                                      const std::vector<std::string>& cols) {
    TConstraint fk;
    fk.Name = constraintName;
    fk.Columns = cols;
    fk.Parent = QualifiedName();
    if (IsOp("(")) fk.ParentColumns = KeyColumns();
    while (AcceptKw("ON")) {
        bool onDelete = AcceptKw("DELETE");
        if (!onDelete) ExpectKw("UPDATE");
        char& rule = onDelete ? fk.DeleteRule : fk.UpdateRule;
        if (AcceptKw("RESTRICT")) {
            rule = 'R';
        } else if (AcceptKw("NO")) {
            ExpectKw("ACTION");
            rule = 'A';
        } else if (onDelete && AcceptKw("CASCADE")) {
            rule = 'C';
        } else if (onDelete && AcceptKw("SET")) {
            ExpectKw("NULL");
            rule = 'N';
        } else {
            Fail("RESTRICT");
        }
    }
    return fk;
}

// CHECK (condition), its keyword read.
TConstraint TDb2SqlParser::Check(const std::string& constraintName) {
    TConstraint check;
    check.Name = constraintName;
    ExpectOp("(");
    int volatileRefs = FVolatileRefs;
    check.Check = ParseExpr();
    ExpectOp(")");
    // A check holds for the row alone, whenever it is read: nothing of other rows or tables, of the time or
    // of the session.
    if (HasSubquery(*check.Check) || FVolatileRefs != volatileRefs)
        throw TDb2Error("42621", -546, "The check constraint \"" + constraintName + "\" is invalid.");
    return check;
}

void TDb2SqlParser::TableConstraint(TCreateTable& def, const std::string& constraintName) {
    if (AcceptKw("PRIMARY")) {
        ExpectKw("KEY");
        def.Keys.push_back({constraintName, 'P', KeyColumns()});
    } else if (AcceptKw("UNIQUE")) {
        def.Keys.push_back({constraintName, 'U', KeyColumns()});
    } else if (AcceptKw("FOREIGN")) {
        ExpectKw("KEY");
        auto cols = KeyColumns();
        ExpectKw("REFERENCES");
        def.Constraints.push_back(References(constraintName, cols));
    } else if (AcceptKw("CHECK")) {
        def.Constraints.push_back(Check(constraintName));
    } else {
        Fail("PRIMARY");
    }
}

// DEFAULT, its keyword read: a value, or without one the type's own default.
void TDb2SqlParser::ColumnDefault(TColumnDef& def) {
    def.TypeDefault = IsKw("NOT") || IsOp(",") || IsOp(")") || IsKw("PRIMARY") || IsKw("UNIQUE") ||
                      IsKw("CONSTRAINT") || IsKw("CHECK") || IsKw("REFERENCES") || IsKw("GENERATED");
    if (def.TypeDefault) {
        def.Default.reset();
        return;
    }
    size_t start = FPos;
    def.Default = Unary();
    CheckConstantDefault(def.Column, {FTokens.begin() + start, FTokens.begin() + FPos});
    // The text as written, tokens apart by one blank, a sign kept with its number.
    std::string& text = def.Column.DefaultText;
    for (size_t i = start; i < FPos; ++i) {
        const TToken& before = FTokens[i - 1];
        bool sign = i > start && before.Type == ETok::Op && (before.Text == "-" || before.Text == "+");
        text += (i > start && !sign ? " " : "") +
                (FTokens[i].Type == ETok::String ? SqlQuote(FTokens[i].Text) : FTokens[i].Raw);
    }
}

// GENERATED ... AS IDENTITY [(options)], GENERATED read.
void TDb2SqlParser::IdentityColumn(TColumnDef& def) {
    TColumnInfo& c = def.Column;
    if (AcceptKw("ALWAYS"))
        c.Identity = 'A';
    else {
        ExpectKw("BY");
        ExpectKw("DEFAULT");
        c.Identity = 'D';
    }
    ExpectKw("AS");
    ExpectKw("IDENTITY");
    if (c.Type.Kind != EDb2Kind::SmallInt && c.Type.Kind != EDb2Kind::Integer &&
        c.Type.Kind != EDb2Kind::BigInt && !(c.Type.Kind == EDb2Kind::Decimal && c.Type.Scale == 0))
        throw TDb2Error("42815", -408,
                        "The data type of the identity column \"" + c.Name + "\" is not valid.");
    c.Nullable = false;
    if (AcceptOp("(")) {
        do {
            if (AcceptKw("START")) {
                ExpectKw("WITH");
                bool neg = AcceptOp("-");
                def.Start = Integer() * (neg ? -1 : 1);
            } else if (AcceptKw("INCREMENT")) {
                ExpectKw("BY");
                bool neg = AcceptOp("-");
                def.Increment = Integer() * (neg ? -1 : 1);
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
    if (def.Increment == 0) def.Increment = 1;
}

TColumnDef TDb2SqlParser::ColumnDefinition(TCreateTable& table, const std::vector<std::string>& existing) {
    TColumnDef def;
    TColumnInfo& c = def.Column;
    c.Name = Identifier();
    // SQLite compares column names without case, so names differing only in case cannot coexist.
    for (const auto& other : existing)
        if (Upper(other) == Upper(c.Name)) DuplicateName(c.Name);
    c.Type = DataType();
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
            ColumnDefault(def);
        } else if (AcceptKw("GENERATED")) {
            IdentityColumn(def);
        } else if (AcceptKw("CONSTRAINT")) {
            std::string cname = Identifier();
            if (AcceptKw("PRIMARY")) {
                ExpectKw("KEY");
                table.Keys.push_back({cname, 'P', {c.Name}});
            } else if (AcceptKw("UNIQUE")) {
                table.Keys.push_back({cname, 'U', {c.Name}});
            } else if (AcceptKw("REFERENCES")) {
                table.Constraints.push_back(References(cname, {c.Name}));
            } else {
                ExpectKw("CHECK");
                table.Constraints.push_back(Check(cname));
            }
        } else if (AcceptKw("PRIMARY")) {
            ExpectKw("KEY");
            table.Keys.push_back({"", 'P', {c.Name}});
        } else if (AcceptKw("UNIQUE")) {
            table.Keys.push_back({"", 'U', {c.Name}});
        } else if (AcceptKw("REFERENCES")) {
            table.Constraints.push_back(References("", {c.Name}));
        } else if (AcceptKw("CHECK")) {
            table.Constraints.push_back(Check(""));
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
    return def;
}

// Keys must name existing NOT NULL columns, and a named key's index must be new; the primary key's columns
// get their KEYSEQ.
void TDb2SqlParser::CheckKeys(const TName& name, const std::vector<TColumnInfo*>& columns,
                              const std::vector<TKey>& keys) {
    for (const auto& key : keys) {
        for (size_t i = 0; i < key.Columns.size(); ++i) {
            auto it = std::find_if(columns.begin(), columns.end(),
                                   [&](const TColumnInfo* c) { return c->Name == key.Columns[i]; });
            if (it == columns.end()) ColumnNotInTable(key.Columns[i], name);
            if ((*it)->Nullable)
                throw TDb2Error("42831", -542,
                                "\"" + (*it)->Name +
                                    "\" cannot be a column of a primary key or "
                                    "unique key because it can contain null values.");
            if (key.Rule == 'P') (*it)->KeySeq = static_cast<int>(i + 1);
        }
    }
    for (const auto& key : keys)
        if (!key.Name.empty() && FCatalog.IndexExists(name.Schema, key.Name))
            ObjectExists(name.Schema + "." + key.Name, "INDEX");
}

TCreateTable TDb2SqlParser::CreateTable() {
    TCreateTable create;
    TName& name = create.Table;
    name = QualifiedName();
    if (name.Schema.rfind("SYS", 0) == 0)
        throw TDb2Error("42939", -707,
                        "The name \"" + name.Text() +
                            "\" cannot be used because the specified "
                            "identifier is reserved for system use.");
    if (FCatalog.FindTable(name.Schema, name.Name)) ObjectExists(name.Text(), "TABLE");
    ExpectOp("(");
    std::vector<std::string> columnNames;
    do {
        if (AcceptKw("CONSTRAINT"))
            TableConstraint(create, Identifier());
        else if (IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") || IsKw("CHECK"))
            TableConstraint(create, "");
        else
            columnNames.push_back(
                create.Columns.emplace_back(ColumnDefinition(create, columnNames)).Column.Name);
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
    if (std::count_if(create.Keys.begin(), create.Keys.end(), [](const TKey& k) { return k.Rule == 'P'; }) >
        1)
        throw TDb2Error("42889", -624, "The table \"" + name.Text() + "\" already has a \"PRIMARY KEY\".");
    std::set<std::string> constraintNames;
    auto named = [&](const std::string& constraint) {
        if (!constraint.empty() && !constraintNames.insert(constraint).second)
            ObjectExists(constraint, "CONSTRAINT");
    };
    for (const auto& key : create.Keys) named(key.Name);
    for (const auto& constraint : create.Constraints) named(constraint.Name);
    std::vector<TColumnInfo*> columns;
    for (auto& def : create.Columns) columns.push_back(&def.Column);
    CheckKeys(name, columns, create.Keys);
    std::vector<TColumnInfo> defined;
    for (const auto& def : create.Columns) defined.push_back(def.Column);
    for (auto& constraint : create.Constraints)
        if (!constraint.Check) ResolveForeignKey(constraint, name, defined, create.Keys);
    return create;
}

// The columns of a foreign key and its parent must exist, the parent key must be the parent's primary key
// (when no columns are named) or one of its unique constraints, and the keys must agree column by column in
// type. The parent key is noted; `keys` are those of `table` itself.
void TDb2SqlParser::ResolveForeignKey(TConstraint& fk, const TName& table,
                                      const std::vector<TColumnInfo>& columns,
                                      const std::vector<TKey>& keys) {
    for (const auto& column : fk.Columns)
        if (!FindColumn(columns, column)) ColumnNotInTable(column, table);
    bool self = fk.Parent.Schema == table.Schema && fk.Parent.Name == table.Name;
    std::optional<TTableInfo> parent =
        self ? std::nullopt : FCatalog.FindTable(fk.Parent.Schema, fk.Parent.Name);
    if (!self && (!parent || parent->Type != 'T'))
        throw TDb2Error("42704", -204, "\"" + fk.Parent.Text() + "\" is an undefined name.");
    const std::vector<TColumnInfo>& parentColumns = self ? columns : parent->Columns;
    const std::vector<TKey> parentKeys = self ? keys : FCatalog.Keys(fk.Parent.Schema, fk.Parent.Name);
    for (const auto& column : fk.ParentColumns)
        if (!FindColumn(parentColumns, column)) ColumnNotInTable(column, fk.Parent);
    // DB2 names an unnamed foreign key by its first column in these messages.
    std::string name = fk.Name.empty() ? fk.Columns[0] : fk.Name;
    const TKey& key = ParentKey(fk, parentKeys, name);
    if (fk.ParentColumns.empty()) fk.ParentColumns = key.Columns;
    bool conforms = fk.ParentColumns.size() == fk.Columns.size();
    for (size_t i = 0; conforms && i < fk.Columns.size(); ++i)
        conforms = SameDescription(FindColumn(columns, fk.Columns[i])->Type,
                                   FindColumn(parentColumns, fk.ParentColumns[i])->Type);
    if (!conforms)
        throw TDb2Error("42830", -538,
                        "FOREIGN KEY \"" + name +
                            "\" does not conform to the description of the "
                            "parent key of table or nickname \"" +
                            fk.Parent.Text() + "\".");
    bool nullable = std::any_of(fk.Columns.begin(), fk.Columns.end(), [&](const std::string& column) {
        return FindColumn(columns, column)->Nullable;
    });
    if (fk.DeleteRule == 'N' && !nullable)
        throw TDb2Error(
            "42834", -629,
            "SET NULL cannot be specified because FOREIGN KEY \"" + name + "\" cannot contain null values.");
    fk.ParentKey = key.Name;
    if (self && key.Name.empty()) fk.OwnKey = static_cast<int>(&key - parentKeys.data());
}

TAlterTable TDb2SqlParser::AlterTable() {
    TAlterTable alter;
    const TName& name = alter.Table = QualifiedName();
    TTableInfo table = RequireTable(name);
    if (table.Type != 'T')
        throw TDb2Error("42809", -159,
                        "The statement references \"" + name.Text() +
                            "\" which identifies a \"VIEW\" rather than a \"TABLE\".");
    if (AcceptKw("ALTER")) {
        AlterColumns(alter, table);
        return alter;
    }
    if (AcceptKw("DROP")) {
        DropConstraint(alter);
        return alter;
    }
    std::vector<TColumnInfo> columns = table.Columns;
    const std::vector<TKey> keys = FCatalog.Keys(name.Schema, name.Name);
    bool hasPrimary =
        std::any_of(columns.begin(), columns.end(), [](const TColumnInfo& c) { return c.KeySeq > 0; });
    std::set<std::string> constraintNames;
    ExpectKw("ADD");
    do {
        TCreateTable def;
        bool constraint = AcceptKw("CONSTRAINT");
        if (constraint || IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") || IsKw("CHECK")) {
            std::string constraintName = constraint ? Identifier() : "";
            if (constraint &&
                (FCatalog.ConstraintExists(name.Schema, name.Name, constraintName) ||
                 CheckExists(name, constraintName) || !constraintNames.insert(constraintName).second))
                ObjectExists(constraintName, "CONSTRAINT");
            TableConstraint(def, constraintName);
            if (!def.Constraints.empty()) {
                TConstraint& fk = def.Constraints[0];
                if (!fk.Check) ResolveForeignKey(fk, name, columns, keys);
                alter.Additions.push_back({std::nullopt, std::move(fk), std::nullopt, 0});
                continue;
            }
            const TKey& key = def.Keys[0];
            if (key.Rule == 'P' && hasPrimary)
                throw TDb2Error("42889", -624,
                                "The table \"" + name.Text() + "\" already has a \"PRIMARY KEY\".");
            std::vector<TColumnInfo*> existing;
            for (auto& c : columns) existing.push_back(&c);
            CheckKeys(name, existing, def.Keys);
            hasPrimary = hasPrimary || key.Rule == 'P';
            alter.Additions.push_back({key, std::nullopt, std::nullopt, 0});
            continue;
        }
        AcceptKw("COLUMN");
        std::vector<std::string> names;
        for (const auto& c : columns) names.push_back(c.Name);
        TColumnDef column = ColumnDefinition(def, names);
        const TColumnInfo& c = column.Column;
        if (!def.Keys.empty() || !def.Constraints.empty() || c.Identity != ' ')
            throw TDb2Error("42997", -270,
                            "Function not supported (Reason code = \"constraint or identity on an "
                            "added column\").");
        if (!c.Nullable && !GivesDefault(column))
            throw TDb2Error("42601", -193,
                            "In an ALTER TABLE statement, the column \"" + c.Name +
                                "\" has been "
                                "specified as NOT NULL and either the DEFAULT clause was not specified or "
                                "was specified as DEFAULT NULL.");
        columns.push_back(c);
        alter.Additions.push_back({std::nullopt, std::nullopt, std::move(column), columns.size() - 1});
    } while (AcceptKw("ADD"));
    return alter;
}

TCreateIndex TDb2SqlParser::CreateIndex(bool unique) {
    TCreateIndex create;
    create.Unique = unique;
    create.Index = QualifiedName();
    ExpectKw("ON");
    create.Table = QualifiedName();
    TTableInfo table = RequireTable(create.Table);
    if (table.Type != 'T') throw TDb2Error("42809", -156, "The name used for this operation is not a table.");
    if (create.Table.Schema == DeclaredSchema && FCatalog.IsDeclared(create.Table.Name))
        throw TDb2Error("42997", -270,
                        "Function not supported (Reason code = \"index on a declared temporary table\").");
    if (FCatalog.IndexExists(create.Index.Schema, create.Index.Name))
        ObjectExists(create.Index.Text(), "INDEX");
    ExpectOp("(");
    do {
        const TColumnInfo& c = RequireColumn(table, Identifier());
        for (const auto& other : create.Columns)
            if (other.Name == c.Name) DuplicateName(c.Name);
        bool desc = AcceptKw("DESC") || (AcceptKw("ASC"), false);
        create.Columns.push_back({c.Name, desc, c.Type});
    } while (AcceptOp(","));
    ExpectOp(")");
    while (Peek().Type != ETok::End) {
        if (AcceptKw("EXCLUDE")) {
            ExpectKw("NULL");
            ExpectKw("KEYS");
            create.ExcludeNullKeys = true;
        } else if (AcceptKw("INCLUDE")) {
            ExpectOp("(");
            do Identifier();
            while (AcceptOp(","));
            ExpectOp(")");
        } else if (AcceptKw("ALLOW") || AcceptKw("DISALLOW")) {
            ExpectKw("REVERSE");
            ExpectKw("SCANS");
        } else if (AcceptKw("CLUSTER") || AcceptKw("COMPRESS") || AcceptKw("PCTFREE") ||
                   AcceptKw("MINPCTUSED")) {
            if (Peek().Type != ETok::End) ++FPos;
        } else {
            Fail("END-OF-STATEMENT");
        }
    }
    return create;
}

TCreateView TDb2SqlParser::CreateView(bool replace) {
    TCreateView create;
    create.View = QualifiedName();
    // OR REPLACE replaces a view, never a table.
    auto existing = FCatalog.FindTable(create.View.Schema, create.View.Name);
    if (existing && (!replace || existing->Type != 'V'))
        ObjectExists(create.View.Text(), existing->Type == 'V' ? "VIEW" : "TABLE");
    if (AcceptOp("(")) {
        do create.Columns.push_back(Identifier());
        while (AcceptOp(","));
        ExpectOp(")");
    }
    ExpectKw("AS");
    create.Query = std::make_unique<TFullSelect>(FullSelect());
    CheckDistinct(create.Columns.empty() ? ResultNames(*create.Query) : create.Columns);
    return create;
}

TStatement TDb2SqlParser::Drop() {
    TStatement t;
    t.Kind = EStmtKind::Ddl;
    TDrop drop;
    if (AcceptKw("TABLE") || AcceptKw("VIEW")) {
        bool view = FTokens[FPos - 1].Text == "VIEW";
        drop.Kind = view ? TDrop::EKind::View : TDrop::EKind::Table;
        drop.Name = QualifiedName();
        auto table = FCatalog.FindTable(drop.Name.Schema, drop.Name.Name);
        if (!table || (table->Type == 'V') != view)
            throw TDb2Error("42704", -204, "\"" + drop.Name.Text() + "\" is an undefined name.");
        drop.Declared = drop.Name.Schema == DeclaredSchema && FCatalog.IsDeclared(drop.Name.Name);
        if (!view && !drop.Declared) {
            drop.Dependents = FCatalog.Dependents(drop.Name.Schema, drop.Name.Name);
            drop.ForeignKeys = FCatalog.OwnForeignKeys(drop.Name.Schema, drop.Name.Name);
        }
    } else if (AcceptKw("INDEX")) {
        drop.Kind = TDrop::EKind::Index;
        const TName& name = drop.Name = QualifiedName();
        char rule = 'D';
        if (!FCatalog.IndexExists(name.Schema, name.Name, &rule))
            throw TDb2Error("42704", -204, "\"" + name.Text() + "\" is an undefined name.");
        drop.SqliteIndex = rule == 'P' ? "" : FCatalog.StandaloneIndex(name.Schema, name.Name);
        if (drop.SqliteIndex.empty())
            throw TDb2Error("42917", -669, "A system required index cannot be dropped explicitly.");
    } else if (AcceptKw("SEQUENCE")) {
        drop.Kind = TDrop::EKind::Sequence;
        drop.Name = QualifiedName();
        AcceptKw("RESTRICT");
        if (!FCatalog.FindSequence(drop.Name.Schema, drop.Name.Name))
            throw TDb2Error("42704", -204, "\"" + drop.Name.Text() + "\" is an undefined name.");
    } else if (AcceptKw("SCHEMA")) {
        drop.Kind = TDrop::EKind::Schema;
        drop.Name.Schema = Identifier();
        AcceptKw("RESTRICT");
        if (!FCatalog.SchemaExists(drop.Name.Schema))
            throw TDb2Error("42704", -204, "\"" + drop.Name.Schema + "\" is an undefined name.");
    } else {
        Fail("TABLE");
    }
    t.Node = std::move(drop);
    return t;
}

TStatement TDb2SqlParser::Truncate() {
    TStatement t;
    t.Kind = EStmtKind::Ddl;
    AcceptKw("TABLE");
    TTruncate truncate;
    truncate.Table = QualifiedName();
    auto table = RequireTable(truncate.Table);
    if (table.Type != 'T')
        throw TDb2Error("42809", -159,
                        "The statement references \"" + truncate.Table.Text() +
                            "\" which identifies a \"VIEW\" rather than a \"TABLE\".");
    // Truncation would neither cascade nor check the rows of dependents.
    if (!FCatalog.Dependents(truncate.Table.Schema, truncate.Table.Name).empty())
        throw TDb2Error("428GJ", -20356,
                        "The table \"" + truncate.Table.Text() +
                            "\" cannot be truncated because DELETE triggers exist for the table, or the "
                            "table is the parent in a referential constraint.");
    if (AcceptKw("DROP") || AcceptKw("REUSE")) ExpectKw("STORAGE");
    if (AcceptKw("IGNORE")) {
        ExpectKw("DELETE");
        ExpectKw("TRIGGERS");
    } else if (AcceptKw("RESTRICT")) {
        ExpectKw("WHEN");
        ExpectKw("DELETE");
        ExpectKw("TRIGGERS");
    }
    if (AcceptKw("CONTINUE"))
        ExpectKw("IDENTITY");
    else if (AcceptKw("RESTART")) {
        ExpectKw("IDENTITY");
        truncate.RestartIdentity = true;
    }
    ExpectKw("IMMEDIATE");
    t.Node = truncate;
    return t;
}

}  // namespace db2sql
