/*
 * Connects the command line to the session engine. Load asks the factory for a session. Run builds
 * an outputer and an executor, runs the session, and folds the executor's counts into one run
 * outcome.
 */
#include "cmdline/UConvertSessionCmdHandler.h"

#include "engine/UConvertOutputer.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UTerminalProgressOutputer.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"

bool TConvertSessionCmdHandler::IsSessionFile(const std::string& fileName) const {
    return FFactory->IsSessionFile(fileName);
}

std::unique_ptr<TOutputer> TConvertSessionCmdHandler::NewOutputer(const std::string& logFileName) {
    // Without a progress stream the plain log outputer is used. With one, the terminal outputer
    // draws progress and also writes the log file.
    if (!FProgressOut) return NewLogOutputer(logFileName);
    auto outputer = std::make_unique<TTerminalProgressOutputer>(*FProgressOut, FProgressWidth);
    outputer->SetLogFile(logFileName);
    return outputer;
}

std::unique_ptr<TConvertSession> TConvertSessionCmdHandler::Load(const std::string& sessionFileName) {
    return FFactory->LoadSession(sessionFileName);
}

TRunOutcome TConvertSessionCmdHandler::Run(TConvertSession& session, const std::string& logFileName) {
    std::unique_ptr<TOutputer> outputer = NewOutputer(logFileName);
    std::unique_ptr<TSessionExecutor> executor = NewSessionExecutor();
    executor->SetSession(&session);
    executor->SetOutputer(outputer.get());
    bool ran = executor->Execute();
    const TSessionOutcome& outcome = executor->Outcome();
    // A false Execute or any failure count gives Failed; otherwise any partly done or not-run item
    // gives Partly. For example Failed 0, FailedSteps 0, Partly 0 and NotRun 2 gives Partly.
    TRunOutcome result = !ran || outcome.Failed > 0 || outcome.FailedSteps > 0 ? TRunOutcome::Failed
                         : outcome.Partly > 0 || outcome.NotRun > 0            ? TRunOutcome::Partly
                                                                               : TRunOutcome::Success;
    // Executor first: it refers to the outputer.
    executor.reset();
    outputer.reset();
    return result;
}
