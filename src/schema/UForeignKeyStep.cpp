#include "schema/UForeignKeyStep.h"

#include <algorithm>

#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"
#include "schema/UForeignKeyCatalog.h"

namespace {

// The clauses of the rules other than DB2's default, NO ACTION.
std::string RuleClauses(char deleteRule, char updateRule) {
    std::string clauses;
    switch (deleteRule) {
        case 'C':
            clauses = " on delete cascade";
            break;
        case 'N':
            clauses = " on delete set null";
            break;
        case 'R':
            clauses = " on delete restrict";
            break;
    }
    return updateRule == 'R' ? clauses + " on update restrict" : clauses;
}

// A constraint name is unique within its table.
bool Planned(const std::vector<TForeignKeyPlan>& plans, const TForeignKeyPlan& plan) {
    return std::any_of(plans.begin(), plans.end(), [&](const TForeignKeyPlan& p) {
        return p.ChildTable == plan.ChildTable && p.Constraint == plan.Constraint;
    });
}

}  // namespace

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

TForeignKeyStep::TTables TForeignKeyStep::TakeTables() {
    TTables tables{std::move(FLoaded), std::move(FCreated)};
    FLoaded.clear();
    FCreated.clear();
    return tables;
}

void TForeignKeyStep::AddTables(TTables tables) {
    FLoaded.insert(FLoaded.end(), tables.Loaded.begin(), tables.Loaded.end());
    FCreated.insert(FCreated.end(), tables.Created.begin(), tables.Created.end());
}

const TForeignKeyStep::TLoadedTable* TForeignKeyStep::FindLoaded(const std::string& sourceTable) const {
    for (const TLoadedTable& table : FLoaded)
        if (SameText(table.Source, sourceTable)) return &table;
    return nullptr;
}

TSchemaReport TForeignKeyStep::DropBetween(const std::string& schema,
                                           const std::vector<std::string>& tables) {
    TSchemaReport report;
    for (TForeignKeyPlan& plan : TForeignKeyCatalog(FConnection).KeysBetween(schema, tables)) {
        try {
            FExecutor.Execute(DropSql(plan));
        } catch (const std::exception& e) {
            report.Error(KeyText(plan) + " is not dropped for the load: " + e.what());
            continue;
        }
        report.Note(KeyText(plan) + " is dropped for the load; it is added again after the last table.");
        FDropped.push_back(std::move(plan));
    }
    return report;
}

std::vector<TForeignKeyPlan> TForeignKeyStep::Plans(TSchemaReport& report) const {
    std::vector<TForeignKeyPlan> plans = FDropped;
    for (const TCreatedTable& child : FCreated)
        for (const TForeignKeyInfo& key : child.Keys) {
            TForeignKeyPlan plan;
            plan.ChildSchema = child.Schema;
            plan.ChildTable = child.Table;
            plan.Key = key;
            const TLoadedTable* parent = FindLoaded(key.RefTable);
            if (!parent) {
                report.Note(KeyText(plan) + " is not created: its table \"" + key.RefTable +
                            "\" was not converted in this run.");
                continue;
            }
            plan.ParentSchema = parent->Schema;
            plan.ParentTable = parent->Table;
            plan.Constraint =
                FCreator.DerivedName("FK", plan.ChildTable, key.Name.empty() ? plan.ParentTable : key.Name);
            plan.DeleteRule = key.CascadeDelete ? 'C' : 'A';
            if (!Planned(plans, plan)) plans.push_back(plan);
        }
    return plans;
}

TSchemaReport TForeignKeyStep::Run() {
    TSchemaReport report;
    for (const TForeignKeyPlan& plan : Plans(report)) Add(plan, report);
    FLoaded.clear();
    FCreated.clear();
    FDropped.clear();
    return report;
}

// DB2 has no cascading update: the key refuses to change a referenced key instead.
void TForeignKeyStep::Add(const TForeignKeyPlan& plan, TSchemaReport& report) {
    const std::string notAdded =
        KeyText(plan) + (plan.Existed ? " is not added again: " : " is not created: ");
    try {
        FExecutor.Execute(AddSql(plan));
    } catch (const std::exception& e) {
        int64_t count = -1;
        try {
            count = CountViolations(plan);
        } catch (const std::exception&) {
            // The statement's own error says what went wrong.
        }
        report.Error(notAdded +
                     (count > 0
                          ? std::to_string(count) + " rows refer to no row of " +
                                FCreator.Helper().GetQualifiedName(plan.ParentSchema, plan.ParentTable) + "."
                          : std::string(e.what())));
        return;
    }
    if (plan.Existed) report.Note(KeyText(plan) + " is added again.");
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
    return "alter table " + helper.GetQualifiedName(plan.ChildSchema, plan.ChildTable) + " add constraint " +
           helper.QuoteName(plan.Constraint) + " foreign key (" + helper.QuoteNameList(plan.Key.Columns) +
           ") references " + helper.GetQualifiedName(plan.ParentSchema, plan.ParentTable) + " (" +
           helper.QuoteNameList(plan.Key.RefColumns) + ")" + RuleClauses(plan.DeleteRule, plan.UpdateRule);
}

std::string TForeignKeyStep::DropSql(const TForeignKeyPlan& plan) const {
    const TDBHelper& helper = FCreator.Helper();
    return "alter table " + helper.GetQualifiedName(plan.ChildSchema, plan.ChildTable) + " drop constraint " +
           helper.QuoteName(plan.Constraint);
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
