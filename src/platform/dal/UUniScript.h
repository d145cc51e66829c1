#pragma once
// TUniScript: runs a text of several statements, one after another, on a connection.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dal/UUniQuery.h"

// What to do after a failing statement: go on with the next one, stop quietly, or raise the error.
enum class TErrorAction { eaContinue, eaAbort, eaFail };

class TUniScript {
  public:
    explicit TUniScript(TUniConnection* connection = nullptr) : FConnection(connection) {}

    void SetConnection(TUniConnection* connection) { FConnection = connection; }
    TUniConnection* Connection() const { return FConnection; }
    std::string SQL;
    // Not owned. A row-returning statement opens its result here (the last one stays open);
    // without a data set such results are closed at once.
    TUniQuery* DataSet = nullptr;

    // Called for a failing statement; action starts as eaFail.
    std::function<void(const EError& error, const std::string& statement, TErrorAction& action)> OnError;
    // Called after each statement that ran; rowsAffected is -1 for a row-returning statement.
    std::function<void(const std::string& statement, int64_t rowsAffected)> AfterExecute;

    // Runs the statements in order. Fails with the database's error when OnError leaves eaFail.
    void Execute();

    // Splits at ";" outside quotes, brackets and comments; blank statements are dropped.
    static std::vector<std::string> SplitStatements(const std::string& text);

  private:
    TUniConnection* FConnection;
};
