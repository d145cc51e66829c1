#pragma once
// TParallelWorkspace runs a workspace's sessions several at a time, each on a thread of its own,
// so that the log and the shared tables end as if they had run one after another in listed order.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cmdline/UCmdLineProcessor.h"

class TLogAppender;
class TLogger;

class TParallelWorkspace {
  public:
    class TGate;
    // Runs one session on its thread, its lines going to `logFile`, and calls the gate's
    // WaitForShared before it writes; the session's outcome, or none when it did not run (its
    // error lines tell why). Must not raise.
    using TSessionRun = std::function<std::optional<TRunOutcome>(const std::string& sessionFile,
                                                                 const std::string& logFile, TGate& gate)>;
    // On the calling thread, as each session ends (in any order): its index, how many have ended,
    // its outcome.
    using TSessionEnded = std::function<void(int index, int ended, std::optional<TRunOutcome> outcome)>;

    // Between a session and the others listed before it.
    class TGate {
      public:
        // Names what the session writes that another may write too (its tables, its bad files;
        // none: anything) and waits until every earlier session that may write one of them has ended.
        void WaitForShared(std::optional<std::vector<std::string>> shared);

      private:
        friend class TParallelWorkspace;
        TGate(TParallelWorkspace& workspace, int index) : FWorkspace(workspace), FIndex(index) {}
        TParallelWorkspace& FWorkspace;
        int FIndex;
    };

    // `logger`'s lines of a session's thread go to its private file, and to `alsoTo` (not owned).
    TParallelWorkspace(TLogger& logger, std::vector<TLogAppender*> alsoTo)
        : FLogger(logger), FAlsoTo(std::move(alsoTo)) {}

    // Runs the sessions, `threads` at a time. They get ready (log on, load, name what they write)
    // one at a time in the listed order; a session that writes what an earlier one writes waits
    // until that one ends. While a session runs, its lines (on the logger, and those its run writes
    // to the file it is handed) go to a private file, appended to `logFile` (none: nowhere) once
    // the session and all before it have ended. Raises, once every session has ended, when the log
    // file cannot be written.
    void Run(const std::vector<std::string>& sessionFiles, int threads, const std::string& logFile,
             const TSessionRun& run, const TSessionEnded& ended);

  private:
    struct TSession {
        std::string File;
        std::string LogFile;  // the private one
        bool Named = false;   // what it writes is known, or it ended before writing anything
        std::optional<std::vector<std::string>> Shared = std::nullopt;  // none: anything
        bool Ended = false;
        std::optional<TRunOutcome> Outcome = std::nullopt;
    };

    void Work(const TSessionRun& run);
    std::optional<TRunOutcome> RunSession(int index, const TSessionRun& run);
    // Session `index` waits until the sessions before it have named what they write.
    void WaitForTurn(int index);
    void NameShared(int index, std::optional<std::vector<std::string>> shared);
    void End(int index, std::optional<TRunOutcome> outcome);
    // Whether two sessions may write the same table or file.
    bool Overlap(const TSession& a, const TSession& b) const;
    // On the calling thread: tells each end and appends the logs in order, until all have ended.
    void FollowEnds(const std::string& logFile, const TSessionEnded& ended);

    TLogger& FLogger;
    std::vector<TLogAppender*> FAlsoTo;
    std::vector<TSession> FSessions;
    int FNext = 0;      // the next session a thread takes
    std::mutex FMutex;  // the fields above
    std::condition_variable FChanged;
};
