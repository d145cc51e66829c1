#include "write/UDB2Writer.h"

#include <algorithm>
#include <set>

#include "platform/dal/UFieldType.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"
#include "read/UTableStruct.h"
#include "write/USqlCreator.h"

namespace {

// "+ID-NAME" (each column with its order) as {"ID", "NAME"}.
std::vector<std::string> IndexColumns(const std::string& colnames) {
    std::vector<std::string> columns;
    for (char c : colnames) {
        if (c == '+' || c == '-')
            columns.emplace_back();
        else if (!columns.empty())
            columns.back() += c;
    }
    return columns;
}

}  // namespace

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
        "select COLNAMES from syscat.INDEXES where UNIQUERULE in ('P', 'U') and TABNAME = :TABLENAME "
        "and TABSCHEMA = " +
        std::string(table.SchemaName.empty() ? "CURRENT SCHEMA" : ":SCHEMA"));
    query.ParamByName("TABLENAME").SetAsString(table.TableName);
    if (!table.SchemaName.empty()) query.ParamByName("SCHEMA").SetAsString(table.SchemaName);
    for (query.Open(); !query.Eof(); query.Next())
        if (std::ranges::all_of(IndexColumns(query.Fields(0).AsString()),
                                [&](const std::string& column) { return key.contains(column); }))
            return true;
    return false;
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
