// Changes to existing tables: RENAME TABLE, ALTER COLUMN, and the constraints ALTER TABLE drops.
#include <algorithm>

#include "UDb2Error.h"
#include "UDb2SqlDdlTranslator.h"
#include "UDb2SqlParser.h"

namespace db2sql {

namespace {

// The column definitions and table constraints of an SQLite CREATE TABLE text, as written there.
std::vector<std::string> DefinitionItems(const std::string& sql) {
    std::vector<std::string> items;
    std::string item;
    int depth = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' && ++depth == 1) {
            continue;
        } else if (c == ')' && --depth == 0) {
            items.push_back(item);
            break;
        } else if (c == ',' && depth == 1) {
            items.push_back(item);
            item.clear();
            continue;
        }
        if (depth > 0 && !(item.empty() && c == ' ')) item += c;
    }
    return items;
}

// The item that starts with `head`; empty when there is none.
std::string ItemStartingWith(const std::string& definition, const std::string& head) {
    for (const auto& item : DefinitionItems(definition))
        if (item.rfind(head, 0) == 0) return item;
    return "";
}

std::string CheckItem(const std::string& definition, const std::string& name) {
    return ItemStartingWith(definition, "CONSTRAINT " + SqlIdent(name) + " CHECK ");
}

[[noreturn]] void Incompatible(const TName& table, const std::string& column) {
    throw TDb2Error("42837", -190,
                    "ALTER TABLE \"" + table.Text() + "\" specified attributes for column \"" + column +
                        "\" that are not compatible with the existing column.");
}

// Types that SET DATA TYPE converts between, in the order of DB2's precedence within each family.
int Family(const TDb2Type& type) {
    if (type.IsNumeric()) return 0;
    if (type.IsBitData() || type.IsBinary()) return 1;
    if (type.IsGraphic()) return 2;
    if (type.IsString()) return 3;
    return 4 + static_cast<int>(type.Kind);
}

bool IsVarying(const TDb2Type& type) {
    return type.Kind != EDb2Kind::Char && type.Kind != EDb2Kind::Graphic && type.Kind != EDb2Kind::Binary &&
           !type.IsNumeric() && !type.IsDateTime() && type.Kind != EDb2Kind::Boolean;
}

// A column changes to a type of its family; a varying-length string stays one (or becomes a longer
// kind). Whether the values fit is checked as they are converted.
void CheckTypeChange(const TName& table, const TColumnInfo& column, const TDb2Type& to) {
    const TDb2Type& from = column.Type;
    if (Family(from) != Family(to) || column.Identity != ' ') Incompatible(table, column.Name);
    if (IsVarying(from) && static_cast<int>(to.Kind) < static_cast<int>(from.Kind))
        Incompatible(table, column.Name);
}

}  // namespace

TRenameTable TDb2SqlParser::Rename() {
    if (IsKw("INDEX")) Fail("TABLE");
    AcceptKw("TABLE");
    TRenameTable rename;
    rename.Table = QualifiedName();
    ExpectKw("TO");
    rename.NewName = Identifier();
    const TName& name = rename.Table;
    if (RequireTable(name).Type != 'T')
        throw TDb2Error("42809", -156, "The name used for this operation is not a table.");
    if (name.Schema == DeclaredSchema && FCatalog.IsDeclared(name.Name))
        throw TDb2Error("42995", -526, "The requested function does not apply to global temporary tables.");
    if (FCatalog.FindTable(name.Schema, rename.NewName))
        ObjectExists(name.Schema + "." + rename.NewName, "TABLE");
    if (FCatalog.InReferentialConstraint(name.Schema, name.Name))
        throw TDb2Error("42986", -750, "The statement failed because the table or column cannot be renamed.");
    return rename;
}

// ALTER [COLUMN] c SET DATA TYPE | SET DEFAULT | DROP DEFAULT | SET NOT NULL | DROP NOT NULL | RESTART, one
// or more; the first ALTER read.
void TDb2SqlParser::AlterColumns(TAlterTable& alter, const TTableInfo& table) {
    std::string definition = FCatalog.SqliteDefinition(table.Schema, table.Name);
    do {
        AcceptKw("COLUMN");
        const TColumnInfo& column = RequireColumn(table, Identifier());
        for (const auto& other : alter.Alterations)
            if (other.Before.Name == column.Name)
                throw TDb2Error("42711", -612, "\"" + column.Name + "\" is a duplicate name.");
        if (AcceptKw("RESTART"))
            RestartIdentity(alter, column);
        else
            alter.Alterations.push_back(AlterColumn(alter.Table, column, definition));
    } while (AcceptKw("ALTER"));
}

TColumnAlteration TDb2SqlParser::AlterColumn(const TName& table, const TColumnInfo& column,
                                             const std::string& definition) {
    TColumnAlteration change{column, column, ItemStartingWith(definition, SqlIdent(column.Name) + " ")};
    TColumnInfo& after = change.After;
    if (AcceptKw("DROP")) {
        if (AcceptKw("NOT")) {
            ExpectKw("NULL");
            if (column.KeySeq > 0 || column.Identity != ' ')
                throw TDb2Error("42831", -542,
                                "\"" + column.Name +
                                    "\" cannot be a column of a primary key or unique key because it can "
                                    "contain null values.");
            after.Nullable = true;
            return change;
        }
        ExpectKw("DEFAULT");
        if (column.DefaultText.empty() && column.DefaultSql.empty()) Incompatible(table, column.Name);
        after.DefaultText.clear();
        after.DefaultSql.clear();
        return change;
    }
    ExpectKw("SET");
    if (AcceptKw("DATA")) {
        ExpectKw("TYPE");
        after.Type = DataType();
        CheckTypeChange(table, column, after.Type);
    } else if (AcceptKw("NOT")) {
        ExpectKw("NULL");
        after.Nullable = false;
    } else {
        ExpectKw("DEFAULT");
        if (column.Identity != ' ') Incompatible(table, column.Name);
        TColumnDef def;
        def.Column = column;
        def.Column.DefaultText.clear();
        ColumnDefault(def);
        TDb2SqlTranslator translator(FCatalog);
        TColumnInfo defaulted = TDb2SqlDdlTranslator(translator, Upper(FUser)).CatalogColumn(def);
        after.DefaultText = defaulted.DefaultText;
        after.DefaultSql = defaulted.DefaultSql;
    }
    return change;
}

// RESTART [WITH n] of ALTER COLUMN c, RESTART read: the identity's next value, its start value without n.
void TDb2SqlParser::RestartIdentity(TAlterTable& alter, const TColumnInfo& column) {
    if (AcceptKw("WITH")) {
        bool negative = AcceptOp("-");
        alter.RestartWith = negative ? -Integer() : Integer();
    }
    if (column.Identity == ' ') Incompatible(alter.Table, column.Name);
    alter.RestartColumn = column.Name;
}

// DROP PRIMARY KEY, or DROP FOREIGN KEY | UNIQUE | CHECK | CONSTRAINT name; DROP read.
void TDb2SqlParser::DropConstraint(TAlterTable& alter) {
    const TName& table = alter.Table;
    std::string kind = "CONSTRAINT", name;
    if (AcceptKw("PRIMARY")) {
        ExpectKw("KEY");
        kind = "PRIMARY";
    } else {
        if (AcceptKw("FOREIGN")) {
            ExpectKw("KEY");
            kind = "FOREIGN";
        } else if (AcceptKw("UNIQUE") || AcceptKw("CHECK")) {
            kind = FTokens[FPos - 1].Text;
        } else {
            ExpectKw("CONSTRAINT");
        }
        name = Identifier();
    }
    if (kind == "FOREIGN" || kind == "CONSTRAINT") {
        alter.DropForeignKey = FCatalog.ForeignKey(table.Schema, table.Name, name);
        if (alter.DropForeignKey) return;
    }
    for (const auto& key : FCatalog.Keys(table.Schema, table.Name)) {
        bool match = kind == "PRIMARY" ? key.Rule == 'P'
                                       : key.Name == name && (kind == "CONSTRAINT" || key.Rule == 'U');
        if (match && kind != "FOREIGN" && kind != "CHECK") {
            DropKey(alter, key);
            return;
        }
    }
    std::string check = kind == "CHECK" || kind == "CONSTRAINT"
                            ? CheckItem(FCatalog.SqliteDefinition(table.Schema, table.Name), name)
                            : "";
    if (!check.empty()) {
        alter.Drop = TDroppedConstraint{std::nullopt, "", {}, check};
        return;
    }
    if (kind == "PRIMARY")
        throw TDb2Error("42888", -539, "Table \"" + table.Text() + "\" does not have a \"PRIMARY\" key.");
    throw TDb2Error("42704", -204, "\"" + name + "\" is an undefined name.");
}

// A key dropped takes the foreign keys that refer to it along.
void TDb2SqlParser::DropKey(TAlterTable& alter, const TKey& key) {
    const TName& table = alter.Table;
    TDroppedConstraint drop;
    drop.Key = key;
    for (const std::string& schema : {table.Schema, std::string("SYSIBM")})
        if (drop.SqliteIndex.empty()) drop.SqliteIndex = FCatalog.StandaloneIndex(schema, key.Name);
    if (drop.SqliteIndex.empty()) {
        // A clause of the table's definition, whose index SQLite made.
        drop.KeyItem = (key.Rule == 'P' ? "PRIMARY KEY (" : "UNIQUE (") + JoinedNames(key.Columns) + ")";
        bool found = false;
        for (const auto& [index, columns] : FCatalog.ClauseIndexes(table.Schema, table.Name)) {
            if (columns == key.Columns) drop.ClauseIndex = drop.ClauseIndexes.size(), found = true;
            drop.ClauseIndexes.push_back(index);
        }
        if (!found) throw TDb2Error("58004", -901, "The index of key \"" + key.Name + "\" is missing.");
    }
    drop.Dependents = FCatalog.DependentsOfKey(table.Schema, table.Name, key.Name);
    alter.Drop = drop;
}

// The name of a check being added must be new among the table's checks too.
bool TDb2SqlParser::CheckExists(const TName& table, const std::string& name) {
    return !CheckItem(FCatalog.SqliteDefinition(table.Schema, table.Name), name).empty();
}

}  // namespace db2sql
