#include "UDb2ForeignKeyRules.h"

#include "UDb2Catalog.h"
#include "UDb2SqlTranslator.h"

namespace {

// One trigger of each kind per key, named after the key as its index is.
enum class ETrigger { ChildInsert, ChildUpdate, ParentDelete, ParentUpdate };
const ETrigger AllTriggers[] = {ETrigger::ChildInsert, ETrigger::ChildUpdate, ETrigger::ParentDelete,
                                ETrigger::ParentUpdate};

std::string TriggerName(const std::string& schema, const std::string& table, const std::string& name,
                        ETrigger kind) {
    static const char* const marks[] = {"~fti", "~ftu", "~ftd", "~ftp"};
    return SqlIdent(marks[static_cast<int>(kind)] + SqliteIndexName(schema, table + "." + name));
}

std::string SqliteTable(const std::string& schema, const std::string& table) {
    return SqlIdent(schema + "." + table);
}

// "a = b AND ..." over the pairs of columns, `left` and `right` prefixing them.
std::string Matches(const std::vector<std::string>& left, const std::string& leftPrefix,
                    const std::vector<std::string>& right, const std::string& rightPrefix) {
    std::string out;
    for (size_t i = 0; i < left.size(); ++i)
        out += (i ? " AND " : "") + leftPrefix + SqlIdent(left[i]) + " = " + rightPrefix + SqlIdent(right[i]);
    return out;
}

std::string Raise(const std::string& sqlState, int sqlCode, const std::string& text) {
    return " BEGIN SELECT db2_raise('" + sqlState + "', " + std::to_string(sqlCode) + ", " + SqlQuote(text) +
           "); END";
}

class TTriggerWriter {
  public:
    explicit TTriggerWriter(const TForeignKeyDef& fk)
        : FKey(fk),
          FChild(SqliteTable(fk.Schema, fk.Table)),
          FParent(SqliteTable(fk.ParentSchema, fk.ParentTable)),
          FQualified("\"" + fk.Schema + "." + fk.Table + "." + fk.Name + "\"") {}

    std::vector<std::string> Triggers() const {
        std::vector<std::string> out;
        // Rows of a table that refers to itself may find their parent later in the same statement.
        bool self = FKey.Schema == FKey.ParentSchema && FKey.Table == FKey.ParentTable;
        if (!self) {
            out.push_back(Head(ETrigger::ChildInsert, "INSERT", FChild) + ChildWithoutParent());
            out.push_back(
                Head(ETrigger::ChildUpdate, "UPDATE OF " + db2sql::JoinedNames(FKey.Columns), FChild) +
                ChildWithoutParent());
        }
        if (Restricts(FKey.DeleteRule, self))
            out.push_back(Head(ETrigger::ParentDelete, "DELETE", FParent) + " WHEN " + HasDependents() +
                          Raise(RuleState(FKey.DeleteRule), -532,
                                "A parent row cannot be deleted because the relationship " + FQualified +
                                    " restricts the deletion."));
        if (Restricts(FKey.UpdateRule, self))
            out.push_back(Head(ETrigger::ParentUpdate, "UPDATE OF " + db2sql::JoinedNames(FKey.ParentColumns),
                               FParent) +
                          " WHEN (" + KeyChanged() + ") AND " + HasDependents() +
                          Raise(RuleState(FKey.UpdateRule), -531,
                                "The parent key in a parent row of relationship " + FQualified +
                                    " cannot be updated."));
        return out;
    }

  private:
    const TForeignKeyDef& FKey;
    std::string FChild, FParent, FQualified;

    // RESTRICT is checked before anything else happens, NO ACTION at the statement's end: a row deleted
    // or changed in another table cannot lose its dependents by then, a row of the same table can.
    static bool Restricts(char rule, bool self) { return rule == 'R' || (rule == 'A' && !self); }
    static std::string RuleState(char rule) { return rule == 'R' ? "23001" : "23504"; }

    std::string Head(ETrigger kind, const std::string& event, const std::string& table) const {
        return "CREATE TRIGGER " + TriggerName(FKey.Schema, FKey.Table, FKey.Name, kind) + " BEFORE " +
               event + " ON " + table + " FOR EACH ROW";
    }

    std::string ChildWithoutParent() const {
        std::string present;
        for (const auto& c : FKey.Columns) present += "NEW." + SqlIdent(c) + " IS NOT NULL AND ";
        return " WHEN " + present + "NOT EXISTS (SELECT 1 FROM " + FParent + " AS p WHERE " +
               Matches(FKey.ParentColumns, "p.", FKey.Columns, "NEW.") + ")" +
               Raise("23503", -530,
                     "The INSERT or UPDATE value of the FOREIGN KEY " + FQualified +
                         " is not equal to any value of the parent key of the parent table.");
    }

    std::string HasDependents() const {
        return "EXISTS (SELECT 1 FROM " + FChild + " AS c WHERE " +
               Matches(FKey.Columns, "c.", FKey.ParentColumns, "OLD.") + ")";
    }

    std::string KeyChanged() const {
        std::string out;
        for (const auto& c : FKey.ParentColumns)
            out += (out.empty() ? "" : " OR ") + ("OLD." + SqlIdent(c)) + " IS NOT NEW." + SqlIdent(c);
        return out;
    }
};

}  // namespace

std::vector<std::string> ForeignKeyTriggers(const TForeignKeyDef& fk) {
    return TTriggerWriter(fk).Triggers();
}

std::vector<std::string> DropForeignKeyTriggers(const std::string& schema, const std::string& table,
                                                const std::string& name) {
    std::vector<std::string> out;
    for (ETrigger kind : AllTriggers)
        out.push_back("DROP TRIGGER IF EXISTS " + TriggerName(schema, table, name, kind));
    return out;
}
