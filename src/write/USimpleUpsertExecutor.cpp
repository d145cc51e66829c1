#include "write/USimpleUpsertExecutor.h"

#include "platform/dal/UUniQuery.h"
#include "write/USqlCreator.h"

void TSimpleUpsertExecutor::Begin() {
    FCreator->Prepare();
    FUpdate = FCreator->UpdateTemplate();
    FInsert = FCreator->InsertTemplate();
    FLiterals.assign(FCreator->ParamNames().size(), "null");
    FQuery->ParamCheck = false;  // literal statements: a ":" in a value is no parameter
    StartWork();
}

void TSimpleUpsertExecutor::End() {
    FinishWork();
}

void TSimpleUpsertExecutor::SetValue(int /*row*/, int column, const std::string& text) {
    FLiterals.at(column) = FCreator->ValueLiteral(column, text);
}

void TSimpleUpsertExecutor::SetNull(int /*row*/, int column) {
    FLiterals.at(column) = "null";
}

int64_t TSimpleUpsertExecutor::Run(const std::string& statement) {
    try {
        FQuery->SetSQL(statement);
        FQuery->Execute();
    } catch (const std::exception& e) {
        Fail(statement, e);
    }
    return FQuery->RowsAffected();
}

void TSimpleUpsertExecutor::ExecuteRow(int row) {
    FRowIndex = row;
    CheckNotAborted();
    if (Run(FUpdate.Fill(FLiterals)) == 0) Run(FInsert.Fill(FLiterals));
    RowDone(row);
}
