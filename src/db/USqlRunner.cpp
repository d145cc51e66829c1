/*
 * Decides per text whether to open a result or run a script; both paths report failures through
 * OnError and return normally. RunScript hands FQuery to the script as its data set, and Execute
 * then returns whether FQuery is open.
 */
#include "db/USqlRunner.h"

#include "db/UDefinedValuesParser.h"
#include "platform/dal/UUniScript.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The record count of some statements cannot be had; the query then opens without it.
bool IsRecordCountFailure(const std::string& message) {
    return StartsWith(message, "23") || StartsWith(message, "Cannot access field 'count(*)' as type Integer");
}

}  // namespace

bool TSqlRunner::Execute(const std::string& text) {
    FAffectedRows = 0;
    // Closing first keeps a previous result from being reported as the result of the new text.
    FQuery.Close();
    if (!IsResultStatement(text)) {
        RunScript(text);
        return FQuery.Active();
    }
    return OpenQuery(text);
}

void TSqlRunner::RunScript(const std::string& text) {
    TUniScript script(FQuery.Connection());
    script.SQL = text;
    script.DataSet = &FQuery;
    script.OnError = [this](const EError& error, const std::string&, TErrorAction& action) {
        if (OnError) OnError(error.what());
        action = TErrorAction::eaAbort;
    };
    script.AfterExecute = [this](const std::string&, int64_t rowsAffected) {
        if (rowsAffected > 0) {
            FAffectedRows += rowsAffected;
            // Only a total landing exactly on a multiple reports: totals 600, 1000, 1700 report
            // once at 1000, while 999 followed by 1001 never reports.
            if (FAffectedRows % 1000 == 0 && OnProgress) OnProgress(FAffectedRows);
        }
        if (StopRequested && StopRequested()) throw EAbort();
    };
    try {
        // EAbort thrown from AfterExecute ends the script quietly; the rows counted so far stay in
        // FAffectedRows.
        script.Execute();
    } catch (const EAbort&) {
    }
}

bool TSqlRunner::OpenQuery(const std::string& text) {
    bool counting = RecordCounting && !StartsWith(LowerCase(Trim(text)), "pragma");
    bool reopened = false;
    // Each retry can happen once: "Invalid expression" retries with the same settings, and a
    // record-count failure retries without counting and turns RecordCounting off for later texts
    // too, so the loop always ends.
    for (;;) {
        try {
            FQuery.SetSQL(text);
            FQuery.QueryRecCount = counting;
            FQuery.Open();
            return true;
        } catch (const EError& e) {
            std::string message = e.what();
            if (Trim(message) == "Invalid expression" && !reopened) {
                reopened = true;
            } else if (counting && IsRecordCountFailure(message)) {
                counting = RecordCounting = false;
            } else {
                if (OnError) OnError(message);
                return false;
            }
        }
    }
}
