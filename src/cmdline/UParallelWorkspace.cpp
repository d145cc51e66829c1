#include "cmdline/UParallelWorkspace.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "base/UFileLogAppender.h"
#include "base/ULogger.h"
#include "platform/os/UFolders.h"

void TParallelWorkspace::TGate::WaitForShared(std::optional<std::vector<std::string>> shared) {
    FWorkspace.NameShared(FIndex, std::move(shared));
}

void TParallelWorkspace::Run(const std::vector<std::string>& sessionFiles, int threads,
                             const std::string& logFile, const TSessionRun& run, const TSessionEnded& ended) {
    TPrivateTempFolder folder("marrowgate-workspace");
    FSessions.clear();
    FNext = 0;
    for (size_t i = 0; i < sessionFiles.size(); ++i)
        FSessions.push_back({.File = sessionFiles[i], .LogFile = folder.File(std::to_string(i) + ".log")});
    std::vector<std::thread> workers;
    const int count = std::min(threads, static_cast<int>(FSessions.size()));
    for (int i = 0; i < count; ++i) workers.emplace_back([this, &run] { Work(run); });
    std::exception_ptr failure;
    try {
        FollowEnds(logFile, ended);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
}

void TParallelWorkspace::Work(const TSessionRun& run) {
    for (;;) {
        int index;
        {
            std::lock_guard lock(FMutex);
            if (FNext == static_cast<int>(FSessions.size())) return;
            index = FNext++;
        }
        WaitForTurn(index);
        End(index, RunSession(index, run));
    }
}

std::optional<TRunOutcome> TParallelWorkspace::RunSession(int index, const TSessionRun& run) {
    const TSession& session = FSessions[index];  // its file names stay as they are
    TFileLogAppender log(session.LogFile);
    log.Threshold = TLogLevel::Info;
    std::vector<TLogAppender*> appenders{&log};
    appenders.insert(appenders.end(), FAlsoTo.begin(), FAlsoTo.end());
    TThreadLogRedirect redirect(FLogger, appenders);
    TGate gate(*this, index);
    return run(session.File, session.LogFile, gate);
}

void TParallelWorkspace::WaitForTurn(int index) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] {
        return std::all_of(FSessions.begin(), FSessions.begin() + index,
                           [](const TSession& s) { return s.Named; });
    });
}

void TParallelWorkspace::NameShared(int index, std::optional<std::vector<std::string>> shared) {
    std::unique_lock lock(FMutex);
    TSession& session = FSessions[index];
    session.Shared = std::move(shared);
    session.Named = true;
    FChanged.notify_all();
    // Earlier sessions never wait for later ones, so this cannot wait for itself.
    FChanged.wait(lock, [&] {
        return std::none_of(FSessions.begin(), FSessions.begin() + index, [&](const TSession& before) {
            return !before.Ended && Overlap(before, session);
        });
    });
}

void TParallelWorkspace::End(int index, std::optional<TRunOutcome> outcome) {
    std::lock_guard lock(FMutex);
    TSession& session = FSessions[index];
    session.Named = true;
    session.Ended = true;
    session.Outcome = outcome;
    FChanged.notify_all();
}

bool TParallelWorkspace::Overlap(const TSession& a, const TSession& b) const {
    if (!a.Shared || !b.Shared) return true;
    return std::any_of(a.Shared->begin(), a.Shared->end(), [&](const std::string& name) {
        return std::find(b.Shared->begin(), b.Shared->end(), name) != b.Shared->end();
    });
}

void TParallelWorkspace::FollowEnds(const std::string& logFile, const TSessionEnded& ended) {
    const size_t count = FSessions.size();
    std::vector<bool> told(count, false);
    int endedSoFar = 0;
    size_t appended = 0;
    while (appended < count) {
        std::vector<size_t> newlyEnded;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [&] {
                for (size_t i = 0; i < count; ++i)
                    if (FSessions[i].Ended && !told[i]) return true;
                return false;
            });
            for (size_t i = 0; i < count; ++i)
                if (FSessions[i].Ended && !told[i]) {
                    told[i] = true;
                    newlyEnded.push_back(i);
                }
        }
        // An ended session's fields change no more.
        for (size_t i : newlyEnded) ended(static_cast<int>(i), ++endedSoFar, FSessions[i].Outcome);
        for (; appended < count && told[appended]; ++appended)
            AppendLogFile(logFile, FSessions[appended].LogFile);
    }
}
