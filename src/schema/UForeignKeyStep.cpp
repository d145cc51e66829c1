#include "schema/UForeignKeyStep.h"

#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"

TForeignKeyStep::TForeignKeyStep(const TTableCreator& creator, TSqlExecutor& executor,
                                 TUniConnection& connection)
    : FCreator(creator), FExecutor(executor), FConnection(connection) {}

void TForeignKeyStep::AddLoaded(const std::string& sourceTable, const std::string& destSchema,
                                const std::string& destTable) {
    FLoaded.push_back({sourceTable, destSchema, destTable});
}

void TForeignKeyStep::AddCreated(const std::string& destSchema, const std::string& destTable,
                                 const std::vector<TForeignKeyInfo>& keys) {
    if (!keys.empty()) FCreated.push_back({destSchema, destTable, keys});
}

const TForeignKeyStep::TLoadedTable* TForeignKeyStep::FindLoaded(const std::string& sourceTable) const {
    for (const TLoadedTable& table : FLoaded)
        if (SameText(table.Source, sourceTable)) return &table;
    return nullptr;
}

std::vector<TForeignKeyPlan> TForeignKeyStep::Plans(TSchemaReport& report) const {
    std::vector<TForeignKeyPlan> plans;
    for (const TCreatedTable& child : FCreated)
        for (const TForeignKeyInfo& key : child.Keys) {
            TForeignKeyPlan plan{child.Schema, child.Table, "", "", key};
            if (const TLoadedTable* parent = FindLoaded(key.RefTable)) {
                plan.ParentSchema = parent->Schema;
                plan.ParentTable = parent->Table;
                plans.push_back(plan);
            } else {
                report.Note(KeyText(plan) + " is not created: its table \"" + key.RefTable +
                            "\" was not converted in this run.");
            }
        }
    return plans;
}

TSchemaReport TForeignKeyStep::Run() {
    TSchemaReport report;
    for (const TForeignKeyPlan& plan : Plans(report)) Add(plan, report);
    FLoaded.clear();
    FCreated.clear();
    return report;
}

// DB2 has no cascading update: the key refuses to change a referenced key instead.
void TForeignKeyStep::Add(const TForeignKeyPlan& plan, TSchemaReport& report) {
    try {
        FExecutor.Execute(AddSql(plan));
    } catch (const std::exception& e) {
        int64_t count = -1;
        try {
            count = CountViolations(plan);
        } catch (const std::exception&) {
            // The statement's own error says what went wrong.
        }
        report.Error(KeyText(plan) + " is not created: " +
                     (count > 0
                          ? std::to_string(count) + " rows refer to no row of " +
                                FCreator.Helper().GetQualifiedName(plan.ParentSchema, plan.ParentTable) + "."
                          : std::string(e.what())));
        return;
    }
    if (plan.Key.CascadeUpdate)
        report.Note(KeyText(plan) +
                    " does not cascade updates as the source does: DB2 refuses a change of a " +
                    "referenced key instead.");
}

int64_t TForeignKeyStep::CountViolations(const TForeignKeyPlan& plan) const {
    TUniQuery query(&FConnection);
    query.SetSQL(ViolationsSql(plan));
    query.Open();
    return query.Fields(0).AsLargeInt();
}

std::string TForeignKeyStep::KeyText(const TForeignKeyPlan& plan) const {
    return "Foreign key " + plan.Key.Name + " of table " +
           FCreator.Helper().GetQualifiedName(plan.ChildSchema, plan.ChildTable);
}

std::string TForeignKeyStep::AddSql(const TForeignKeyPlan& plan) const {
    const TDBHelper& helper = FCreator.Helper();
    std::string name =
        FCreator.DerivedName("FK", plan.ChildTable, plan.Key.Name.empty() ? plan.ParentTable : plan.Key.Name);
    return "alter table " + helper.GetQualifiedName(plan.ChildSchema, plan.ChildTable) + " add constraint " +
           helper.QuoteName(name) + " foreign key (" + helper.QuoteNameList(plan.Key.Columns) +
           ") references " + helper.GetQualifiedName(plan.ParentSchema, plan.ParentTable) + " (" +
           helper.QuoteNameList(plan.Key.RefColumns) + ")" +
           (plan.Key.CascadeDelete ? " on delete cascade" : "");
}

std::string TForeignKeyStep::ViolationsSql(const TForeignKeyPlan& plan) const {
    const TDBHelper& helper = FCreator.Helper();
    std::string notNull, match;
    for (size_t i = 0; i < plan.Key.Columns.size() && i < plan.Key.RefColumns.size(); ++i) {
        std::string child = "c." + helper.QuoteName(plan.Key.Columns[i]);
        notNull += child + " is not null and ";
        match +=
            std::string(i ? " and " : "") + "p." + helper.QuoteName(plan.Key.RefColumns[i]) + " = " + child;
    }
    return "select count(*) from " + helper.GetQualifiedName(plan.ChildSchema, plan.ChildTable) +
           " c where " + notNull + "not exists (select 1 from " +
           helper.GetQualifiedName(plan.ParentSchema, plan.ParentTable) + " p where " + match + ")";
}
