// The application's savepoints. Each is an SQLite savepoint of its own name inside the unit of work's
// transaction, so the savepoint every statement runs in nests inside them. A savepoint whose name is
// set again leaves the list, while its SQLite savepoint stays until an older one ends it or the unit of
// work ends.
#include <algorithm>

#include "UDb2CliHandles.h"

using namespace cli;

namespace {

TDb2Error NoSuchSavepoint(const std::string& name) {
    return TDb2Error("3B001", -880,
                     "SAVEPOINT \"" + name + "\" does not exist or is invalid in this context.");
}

std::vector<TUserSavepoint>::iterator Find(TConn* c, const std::string& name) {
    return std::find_if(c->Savepoints.begin(), c->Savepoints.end(),
                        [&](const TUserSavepoint& s) { return s.Name == name; });
}

// Under autocommit the statement's own commit ends the savepoint at once.
void Set(TConn* c, const TTranslation& t) {
    auto same = Find(c, t.Savepoint);
    if (same != c->Savepoints.end()) {
        if (same->Unique || t.UniqueSavepoint)
            throw TDb2Error("3B501", -881,
                            "A SAVEPOINT with name \"" + t.Savepoint +
                                "\" already exists, but this savepoint name cannot be reused.");
        c->Savepoints.erase(same);
    }
    if (c->AutoCommit) return;
    std::string sqliteName = "db2sp" + std::to_string(++c->SavepointsSet);
    ExecSql(c->Db, "SAVEPOINT " + sqliteName);
    c->Savepoints.push_back({t.Savepoint, t.UniqueSavepoint, sqliteName});
}

void Release(TConn* c, const std::string& name) {
    auto target = Find(c, name);
    if (target == c->Savepoints.end()) throw NoSuchSavepoint(name);
    ExecSql(c->Db, "RELEASE " + target->SqliteName);
    c->Savepoints.erase(target, c->Savepoints.end());
}

// The savepoint stays; those set after it end. Generated values are not given out again.
void RollbackTo(TConn* c, const std::string& name) {
    if (c->Savepoints.empty() && name.empty()) throw TDb2Error("3B502", -882, "Savepoint does not exist.");
    auto target = name.empty() ? c->Savepoints.end() - 1 : Find(c, name);
    if (target == c->Savepoints.end()) throw NoSuchSavepoint(name);
    ExecSql(c->Db, "ROLLBACK TO " + target->SqliteName);
    c->Savepoints.erase(target + 1, c->Savepoints.end());
    KeepIdentitiesReached(c);
}

}  // namespace

bool cli::IsSavepointStatement(EStmtKind kind) {
    return kind == EStmtKind::Savepoint || kind == EStmtKind::ReleaseSavepoint ||
           kind == EStmtKind::RollbackToSavepoint;
}

void cli::RunSavepointStatement(TConn* c, const TTranslation& t) {
    if (t.Kind == EStmtKind::Savepoint)
        Set(c, t);
    else if (t.Kind == EStmtKind::ReleaseSavepoint)
        Release(c, t.Savepoint);
    else
        RollbackTo(c, t.Savepoint);
}

void cli::SetSavepointsAgain(TConn* c) {
    for (const TUserSavepoint& s : c->Savepoints) ExecSql(c->Db, "SAVEPOINT " + s.SqliteName);
}
