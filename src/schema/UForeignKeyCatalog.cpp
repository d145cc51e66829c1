#include "schema/UForeignKeyCatalog.h"

#include <algorithm>

#include "platform/dal/UUniQuery.h"

namespace {

// The parent key's columns in the order of the reference's list (PK_COLNAMES: each name after
// blanks, and names may hold blanks); the key's own order when the list does not spell them.
std::vector<std::string> InListedOrder(const std::string& listed, const std::vector<std::string>& columns) {
    std::vector<std::string> rest = columns, ordered;
    size_t at = listed.find_first_not_of(' ');
    while (at != std::string::npos) {
        // The longest column that stands here as a whole name.
        auto best = rest.end();
        for (auto c = rest.begin(); c != rest.end(); ++c) {
            size_t end = at + c->size();
            if (listed.compare(at, c->size(), *c) == 0 && (end == listed.size() || listed[end] == ' ') &&
                (best == rest.end() || c->size() > best->size()))
                best = c;
        }
        if (best == rest.end()) return columns;
        at = listed.find_first_not_of(' ', at + best->size());
        ordered.push_back(*best);
        rest.erase(best);
    }
    return rest.empty() ? ordered : columns;
}

bool Among(const std::vector<std::string>& tables, const std::string& table) {
    return std::find(tables.begin(), tables.end(), table) != tables.end();
}

}  // namespace

std::vector<TForeignKeyPlan> TForeignKeyCatalog::KeysBetween(const std::string& schema,
                                                             const std::vector<std::string>& tables) const {
    TUniQuery query(&FConnection);
    const std::string inSchema = schema.empty() ? "CURRENT SCHEMA" : ":SCHEMA";
    query.SetSQL(
        "select CONSTNAME, TABSCHEMA, TABNAME, REFTABSCHEMA, REFTABNAME, REFKEYNAME, DELETERULE, "
        "UPDATERULE, PK_COLNAMES from SYSCAT.REFERENCES where TABSCHEMA = " +
        inSchema + " and REFTABSCHEMA = " + inSchema + " order by TABNAME, CONSTNAME");
    if (!schema.empty()) query.ParamByName("SCHEMA").SetAsString(schema);
    struct TRow {
        TForeignKeyPlan Plan;
        std::string ParentKey, ListedParentColumns;
    };
    std::vector<TRow> rows;
    for (query.Open(); !query.Eof(); query.Next()) {
        TRow row;
        TForeignKeyPlan& plan = row.Plan;
        plan.ChildSchema = query.FieldByName("TABSCHEMA").AsString();
        plan.ChildTable = query.FieldByName("TABNAME").AsString();
        plan.ParentSchema = query.FieldByName("REFTABSCHEMA").AsString();
        plan.ParentTable = query.FieldByName("REFTABNAME").AsString();
        if (!Among(tables, plan.ChildTable) || !Among(tables, plan.ParentTable)) continue;
        plan.Constraint = plan.Key.Name = query.FieldByName("CONSTNAME").AsString();
        plan.DeleteRule = query.FieldByName("DELETERULE").AsString().front();
        plan.UpdateRule = query.FieldByName("UPDATERULE").AsString().front();
        plan.Existed = true;
        row.ParentKey = query.FieldByName("REFKEYNAME").AsString();
        row.ListedParentColumns = query.FieldByName("PK_COLNAMES").AsString();
        rows.push_back(std::move(row));
    }
    query.Close();
    std::vector<TForeignKeyPlan> plans;
    for (TRow& row : rows) {
        TForeignKeyPlan& plan = row.Plan;
        plan.Key.Columns = KeyColumns(plan.ChildSchema, plan.ChildTable, plan.Constraint);
        plan.Key.RefColumns = InListedOrder(row.ListedParentColumns,
                                            KeyColumns(plan.ParentSchema, plan.ParentTable, row.ParentKey));
        plans.push_back(std::move(plan));
    }
    return plans;
}

std::vector<std::string> TForeignKeyCatalog::KeyColumns(const std::string& schema, const std::string& table,
                                                        const std::string& constraint) const {
    TUniQuery query(&FConnection);
    query.SetSQL(
        "select COLNAME from SYSCAT.KEYCOLUSE where TABSCHEMA = :SCHEMA and TABNAME = :TABLENAME "
        "and CONSTNAME = :CONSTNAME order by COLSEQ");
    query.ParamByName("SCHEMA").SetAsString(schema);
    query.ParamByName("TABLENAME").SetAsString(table);
    query.ParamByName("CONSTNAME").SetAsString(constraint);
    std::vector<std::string> columns;
    for (query.Open(); !query.Eof(); query.Next()) columns.push_back(query.Fields(0).AsString());
    return columns;
}
