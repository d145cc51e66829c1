#include "platform/dal/UUniScript.h"

#include "platform/os/UTextUtil.h"

std::vector<std::string> TUniScript::SplitStatements(const std::string& text) {
    std::vector<std::string> statements;
    std::string current;
    auto flush = [&] {
        std::string s = Trim(current);
        if (!s.empty()) statements.push_back(s);
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t skipped = SkipSqlLiteral(text, i);
        if (skipped != i) {
            current.append(text, i, skipped - i);
            i = skipped;
        } else if (text[i] == ';') {
            flush();
            ++i;
        } else {
            current += text[i++];
        }
    }
    flush();
    return statements;
}

void TUniScript::Execute() {
    if (!FConnection) throw EUniError("Connection is not defined");
    TUniQuery own(FConnection);
    TUniQuery& query = DataSet ? *DataSet : own;
    query.SetConnection(FConnection);
    for (const auto& statement : SplitStatements(SQL)) {
        try {
            query.SetSQL(statement);
            query.Execute();
        } catch (const EError& e) {
            TErrorAction action = TErrorAction::eaFail;
            if (OnError) OnError(e, statement, action);
            if (action == TErrorAction::eaContinue) continue;
            if (action == TErrorAction::eaAbort) return;
            throw;
        }
        if (AfterExecute) AfterExecute(statement, query.Active() ? -1 : query.RowsAffected());
    }
}
