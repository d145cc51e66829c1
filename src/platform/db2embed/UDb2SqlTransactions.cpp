// Savepoints (SAVEPOINT, RELEASE SAVEPOINT, ROLLBACK TO SAVEPOINT) and SET CURRENT ISOLATION. The
// connection keeps the savepoints; these only read the statements.
#include "UDb2SqlParser.h"

namespace db2sql {

std::string TDb2SqlParser::SavepointName() {
    std::string name = Identifier();
    if (name.rfind("SYS", 0) == 0)
        throw TDb2Error("42939", -707,
                        "The name \"" + name +
                            "\" cannot be used because the specified identifier is reserved for system use.");
    return name;
}

// SAVEPOINT name [UNIQUE] ON ROLLBACK RETAIN CURSORS [ON ROLLBACK RETAIN LOCKS]
TTranslation TDb2SqlParser::Savepoint() {
    TTranslation t;
    t.Kind = EStmtKind::Savepoint;
    t.Savepoint = SavepointName();
    t.UniqueSavepoint = AcceptKw("UNIQUE");
    auto retain = [&](const char* what) {
        ExpectKw("ON");
        ExpectKw("ROLLBACK");
        ExpectKw("RETAIN");
        ExpectKw(what);
    };
    // The cursors clause is required; the locks clause says what happens anyway.
    retain("CURSORS");
    if (IsKw("ON")) retain("LOCKS");
    return t;
}

// RELEASE [TO] SAVEPOINT name
TTranslation TDb2SqlParser::ReleaseSavepoint() {
    TTranslation t;
    t.Kind = EStmtKind::ReleaseSavepoint;
    AcceptKw("TO");
    ExpectKw("SAVEPOINT");
    t.Savepoint = SavepointName();
    return t;
}

// ROLLBACK [WORK] TO SAVEPOINT [name], after TO.
TTranslation TDb2SqlParser::RollbackToSavepoint() {
    TTranslation t;
    t.Kind = EStmtKind::RollbackToSavepoint;
    ExpectKw("SAVEPOINT");
    if (Peek().Type != ETok::End) t.Savepoint = SavepointName();
    return t;
}

// WITH UR|CS|RS|RR [USE AND KEEP SHARE|UPDATE|EXCLUSIVE LOCKS]: every level reads committed rows here.
void TDb2SqlParser::IsolationClause() {
    ExpectKw("WITH");
    std::string level = Identifier();
    if ((level == "RS" || level == "RR") && AcceptKw("USE")) {
        ExpectKw("AND");
        ExpectKw("KEEP");
        if (!AcceptKw("SHARE") && !AcceptKw("UPDATE")) ExpectKw("EXCLUSIVE");
        ExpectKw("LOCKS");
    }
}

bool TDb2SqlParser::AtIsolation() const {
    return IsKw("ISOLATION") || (IsKw("CURRENT") && IsKw("ISOLATION", 1));
}

// SET [CURRENT] ISOLATION [=|TO] level, with the other products' names DB2 also takes.
TTranslation TDb2SqlParser::SetIsolation() {
    TTranslation t;
    t.Kind = EStmtKind::SetIsolation;
    AcceptKw("CURRENT");
    ExpectKw("ISOLATION");
    if (!AcceptOp("=")) AcceptKw("TO");
    static const std::vector<std::pair<std::vector<const char*>, const char*>> levels = {
        {{"UR"}, "UR"},
        {{"CS"}, "CS"},
        {{"RR"}, "RR"},
        {{"RS"}, "RS"},
        {{"RESET"}, "  "},
        {{"DIRTY", "READ"}, "UR"},
        {{"READ", "UNCOMMITTED"}, "UR"},
        {{"READ", "COMMITTED"}, "CS"},
        {{"CURSOR", "STABILITY"}, "CS"},
        {{"REPEATABLE", "READ"}, "RR"},
        {{"SERIALIZABLE"}, "RR"},
    };
    for (const auto& [words, level] : levels) {
        size_t n = 0;
        while (n < words.size() && IsKw(words[n], n)) ++n;
        if (n < words.size()) continue;
        FPos += n;
        t.NewIsolation = level;
        return t;
    }
    Fail("UR");
}

}  // namespace db2sql
