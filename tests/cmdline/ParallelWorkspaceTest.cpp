// Sessions of a workspace run several at a time: a session waits for the earlier sessions that may
// write one of its tables and for no other, its lines stay apart while it runs, and the log keeps
// the listed order.
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <regex>

#include "TestSupport.h"
#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"
#include "cmdline/UParallelWorkspace.h"

namespace {

// What the sessions did, in the order they did it.
class TEvents {
  public:
    void Add(const std::string& event) {
        std::lock_guard lock(FMutex);
        FEvents.push_back(event);
        FChanged.notify_all();
    }
    void WaitFor(const std::string& event) {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return Position(event) < FEvents.size(); });
    }
    bool Before(const std::string& first, const std::string& second) {
        std::lock_guard lock(FMutex);
        return Position(first) < Position(second) && Position(second) < FEvents.size();
    }

  private:
    size_t Position(const std::string& event) const {
        return std::find(FEvents.begin(), FEvents.end(), event) - FEvents.begin();
    }
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<std::string> FEvents;
};

std::string WithoutTimeStamps(const std::string& log) {
    static const std::regex stamp("^\\[[^\\]]*\\] ", std::regex::multiline);
    return std::regex_replace(log, stamp, "");
}

}  // namespace

class ParallelWorkspaceTest : public TTempHomeTest {};

TEST_F(ParallelWorkspaceTest, SessionsWaitForEarlierWritersOfTheirTablesOnlyAndLogInListedOrder) {
    using TTables = std::optional<std::vector<std::string>>;
    const std::map<std::string, TTables> tables = {
        {"s0", TTables({"\"A\".\"T\""})},
        {"s1", TTables({"\"A\".\"U\"", "\"A\".\"T\""})},  // shares T with s0
        {"s2", TTables({"\"A\".\"t\""})},                 // another table: letter case counts
        {"s3", std::nullopt},                             // unknown: overlaps every other
        {"s4", TTables({"\"A\".\"t\""})},                 // shares t with s2, waits for s3
    };
    TLogger& logger = TLog::GetLogger("parallel-workspace-test");
    TMemoryLogAppender own, also;
    logger.AddAppender(&own);
    TEvents events;
    auto run = [&](const std::string& session, const std::string& logFile, TParallelWorkspace::TGate& gate) {
        logger.Info(session + " starts");
        gate.WaitForShared(tables.at(session));
        events.Add(session + " writes");
        // s2 writes no table of s0's: it gets to write while s0 still does.
        if (session == "s0") events.WaitFor("s2 writes");
        AppendLogLine(logFile, session + " wrote");
        events.Add(session + " ends");
        return std::optional<TRunOutcome>(session == "s1" ? TRunOutcome::Partly : TRunOutcome::Success);
    };
    std::vector<int> endedIndexes, endedCounts;
    std::map<int, TRunOutcome> outcomes;
    auto ended = [&](int index, int endedSoFar, std::optional<TRunOutcome> outcome) {
        endedIndexes.push_back(index);
        endedCounts.push_back(endedSoFar);
        outcomes[index] = *outcome;
    };
    const std::string log = Home.File("run.log");
    TParallelWorkspace workspace(logger, {&also});
    workspace.Run({"s0", "s1", "s2", "s3", "s4"}, 3, log, run, ended);
    logger.RemoveAppender(&own);

    EXPECT_TRUE(events.Before("s0 ends", "s1 writes"));
    EXPECT_TRUE(events.Before("s2 writes", "s0 ends"));
    for (const char* before : {"s0 ends", "s1 ends", "s2 ends"})
        EXPECT_TRUE(events.Before(before, "s3 writes"));
    EXPECT_TRUE(events.Before("s3 ends", "s4 writes"));
    EXPECT_EQ(WithoutTimeStamps(ReadFileText(log)),
              "[info]\ts0 starts\ns0 wrote\n[info]\ts1 starts\ns1 wrote\n[info]\ts2 starts\ns2 wrote\n"
              "[info]\ts3 starts\ns3 wrote\n[info]\ts4 starts\ns4 wrote\n");
    // The sessions' lines went to their own files and to `also`, not to the logger's appenders.
    EXPECT_EQ(own.GetText(), "");
    EXPECT_NE(also.GetText().find("s4 starts"), std::string::npos);
    // Each end told once, counted as it came, with its outcome.
    std::sort(endedIndexes.begin(), endedIndexes.end());
    EXPECT_EQ(endedIndexes, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(endedCounts, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(outcomes[1], TRunOutcome::Partly);
    EXPECT_EQ(outcomes[4], TRunOutcome::Success);
}
