#include "write/UDB2Writer.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/dal/UFieldType.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"
#include "read/UTableStruct.h"
#include "write/USqlCreator.h"

void TDB2Writer::ChooseStrategy() {
    const bool update = SameText(LoadType(), "update");
    if (ArraySize() > 1 && !HasLobColumns() && (!update || UpdateKeyIsUnique()))
        SetStrategy("batch_operate");
    else
        TUniDBWriter::ChooseStrategy();
}

// A unique index (or the primary key) whose columns are all key columns.
bool TDB2Writer::UpdateKeyIsUnique() {
    const TDBTableStruct& table = *TableStruct();
    std::set<std::string> key;
    for (int column : Creator().KeyColumns()) key.insert(table.FieldNames.at(static_cast<size_t>(column)));
    TUniQuery query(Connection());
    query.SetSQL(
        "select c.INDSCHEMA, c.INDNAME, c.COLNAME from syscat.INDEXES i join syscat.INDEXCOLUSE c "
        "on c.INDSCHEMA = i.INDSCHEMA and c.INDNAME = i.INDNAME where i.UNIQUERULE in ('P', 'U') and "
        "i.TABNAME = :TABLENAME and i.TABSCHEMA = " +
        std::string(table.SchemaName.empty() ? "CURRENT SCHEMA" : ":SCHEMA"));
    query.ParamByName("TABLENAME").SetAsString(table.TableName);
    if (!table.SchemaName.empty()) query.ParamByName("SCHEMA").SetAsString(table.SchemaName);
    std::map<std::pair<std::string, std::string>, bool> withinKey;  // per index
    for (query.Open(); !query.Eof(); query.Next()) {
        bool& within = withinKey.try_emplace({query.Fields(0).AsString(), query.Fields(1).AsString()}, true)
                           .first->second;
        within = within && key.contains(query.Fields(2).AsString());
    }
    return std::ranges::any_of(withinKey, [](const auto& index) { return index.second; });
}

bool TDB2Writer::HasLobColumns() const {
    const TDBTableStruct& table = *TableStruct();
    return std::any_of(table.FieldNames.begin(), table.FieldNames.end(),
                       [&](const std::string& name) { return IsLobType(table.FieldType(name)); });
}

// Explicit values do not move an identity's next value: without the restart, a later insert that
// leaves the column to the database would collide with a copied row.
void TDB2Writer::BeforeCommit() {
    if (WrittenRows() == 0) return;
    for (const std::string& column : WrittenIdentityColumns()) RestartIdentity(column);
}

std::vector<std::string> TDB2Writer::WrittenIdentityColumns() const {
    const TDBTableStruct& table = *TableStruct();
    TUniQuery query(Connection());
    query.SetSQL(
        "select COLNAME from syscat.COLUMNS where IDENTITY = 'Y' and TABNAME = :TABLENAME and TABSCHEMA = " +
        std::string(table.SchemaName.empty() ? "CURRENT SCHEMA" : ":SCHEMA"));
    query.ParamByName("TABLENAME").SetAsString(table.TableName);
    if (!table.SchemaName.empty()) query.ParamByName("SCHEMA").SetAsString(table.SchemaName);
    std::vector<std::string> columns;
    for (query.Open(); !query.Eof(); query.Next()) {
        std::string column = query.Fields(0).AsString();
        if (std::find(table.FieldNames.begin(), table.FieldNames.end(), column) != table.FieldNames.end())
            columns.push_back(column);
    }
    return columns;
}

// A failed restart leaves the rows as they are: the report names the column and the reason.
void TDB2Writer::RestartIdentity(const std::string& column) {
    const std::string quoted = Creator().Helper().QuoteName(column);
    try {
        TUniQuery query(Connection());
        query.SetSQL("select max(" + quoted + ") from " + Creator().QualifiedTable());
        query.Open();
        if (query.Fields(0).IsNull()) return;
        const std::string next = std::to_string(query.Fields(0).AsLargeInt() + 1);
        query.Close();
        query.SetSQL("alter table " + Creator().QualifiedTable() + " alter column " + quoted +
                     " restart with " + next);
        query.Execute();
        AddReportLine("Identity column " + quoted + " restarts at " + next);
    } catch (const std::exception& e) {
        AddReportLine("Identity column " + quoted + " not restarted: " + e.what());
    }
}
