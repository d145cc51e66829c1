/*
 * Runs each script through one TUniScript that lives as long as the executor, and records in
 * FSuccess whether any statement's error handler fired.
 */
#include "db/USqlExecutor.h"

#include "base/ULogger.h"
#include "platform/dal/UUniScript.h"

TUniSqlExecutor::TUniSqlExecutor() : FScript(std::make_unique<TUniScript>()) {}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::Execute(const std::string& sql) {
    TLog::GetLogger().Debug(sql);
    FSuccess = true;
    // Set on every call, so a connection changed between calls takes effect.
    FScript->SetConnection(FConnection);
    FScript->SQL = sql;
    // The first failing statement stops the script; its error reaches the caller.
    FScript->OnError = [this](const EError&, const std::string&, TErrorAction& action) {
        FSuccess = false;
        action = TErrorAction::eaFail;
    };
    FScript->Execute();
    return FSuccess;
}
