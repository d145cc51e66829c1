#include "db/access/UAccessDBDictionary.h"

#include <map>

#include "base/ULogger.h"
#include "platform/dal/UUniMetaData.h"
#include "platform/os/UTextUtil.h"

namespace {

constexpr const char* CascadeRule = "0";  // ODBC's SQL_CASCADE

}  // namespace

void TAccessDBDictionary::GetConstraints(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
    TLog::GetLogger().Info("TAccessDBDictionary.GetConstraints: " + schema + "." + table);
    ReadPrimaryKey(table, info);
    // An AutoNumber column (a long integer Access numbers itself; not a replication ID) is typed "counter".
    for (const std::string& name : info.FieldNames)
        if (info.FieldTypes.Value(name) == "counter") info.AutoIncrements.SetValue(name, BoolText(true));
    ReadUniqueIndexNulls(table, info);
    ReadForeignKeys(table, info);
}

// The columns of the primary-key index, in key order; a table without one has no key.
void TAccessDBDictionary::ReadPrimaryKey(const std::string& table, TTableInfo& info) {
    auto key = OpenMetaData("SpecialColumns", {{"TABLE_NAME", table}});
    for (; !key->Eof(); key->Next())
        info.PrimaryKeys.SetValue(key->FieldByName("COLUMN_NAME").AsString(), BoolText(true));
}

// Jet lets keys that are NULL repeat in a unique index unless the index refuses NULLs; DB2 only when
// the index excludes NULL keys. NotNulls must be filled.
void TAccessDBDictionary::ReadUniqueIndexNulls(const std::string& table, TTableInfo& info) {
    std::map<std::string, bool> nullableColumn;  // per index: one of its columns may be NULL
    auto columns = OpenMetaData("IndexColumns", {{"TABLE_NAME", table}});
    for (; !columns->Eof(); columns->Next()) {
        bool& nullable = nullableColumn[columns->FieldByName("INDEX_NAME").AsString()];
        nullable =
            nullable || !LenientBool(info.NotNulls.Value(columns->FieldByName("COLUMN_NAME").AsString()));
    }
    columns.reset();
    auto indexes = OpenMetaData("Indexes", {{"TABLE_NAME", table}});
    for (; !indexes->Eof(); indexes->Next()) {
        auto flag = [&](const char* name) { return indexes->FieldByName(name).AsString() == "1"; };
        if (!flag("UNIQUE") || flag("PRIMARY_KEY")) continue;
        std::string index = indexes->FieldByName("INDEX_NAME").AsString();
        bool nullKeys = !flag("REQUIRED") && (flag("IGNORE_NULLS") || nullableColumn[index]);
        info.IndexExcludeNulls.SetValue(index, BoolText(nullKeys));
    }
}

// The enforced relationships in which this table holds the foreign key; rows come grouped by
// relationship, in key order.
void TAccessDBDictionary::ReadForeignKeys(const std::string& table, TTableInfo& info) {
    auto keys = OpenMetaData("ForeignKeys", {{"TABLE_NAME", table}});
    for (; !keys->Eof(); keys->Next()) {
        std::string name = keys->FieldByName("FK_NAME").AsString();
        if (info.ForeignKeys.empty() || info.ForeignKeys.back().Name != name) {
            TForeignKeyInfo key;
            key.Name = name;
            key.RefTable = keys->FieldByName("PK_TABLE_NAME").AsString();
            key.CascadeUpdate = keys->FieldByName("UPDATE_RULE").AsString() == CascadeRule;
            key.CascadeDelete = keys->FieldByName("DELETE_RULE").AsString() == CascadeRule;
            info.ForeignKeys.push_back(std::move(key));
        }
        info.ForeignKeys.back().Columns.push_back(keys->FieldByName("FK_COLUMN_NAME").AsString());
        info.ForeignKeys.back().RefColumns.push_back(keys->FieldByName("PK_COLUMN_NAME").AsString());
    }
}

std::vector<TLinkedTableInfo> TAccessDBDictionary::GetLinkedTables() {
    std::vector<TLinkedTableInfo> links;
    auto meta = OpenMetaData("LinkedTables", {});
    for (; !meta->Eof(); meta->Next())
        links.push_back({meta->FieldByName("TABLE_NAME").AsString(),
                         meta->FieldByName("TARGET_DATABASE").AsString(),
                         meta->FieldByName("TARGET_TABLE_NAME").AsString(),
                         meta->FieldByName("TARGET_EXISTS").AsString() == "1"});
    return links;
}
