#pragma once
// TParallelItems runs the items of a session several at a time, on lanes: each lane has its own
// connections to both databases, its own copy of the session (so its own units of work) and its
// own row loop, and takes the next item not yet taken. Each item's report lines are kept until the
// items listed before it are written, so the log reads as if the items had run one after another.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/UItemRunner.h"
#include "engine/UIterativeConverter.h"

class TConvertSession;
class TGridDataConverter;
class TOutputer;

class TParallelItems {
  public:
    // The run stops when `stopRequested` (not owned) turns true.
    explicit TParallelItems(const std::atomic<bool>& stopRequested);
    ~TParallelItems();

    // Opens `lanes` lanes for the session's `items` items: their connections, copied from the
    // published ones, and their copies of the session. Fails, naming the cause, when one cannot be
    // opened; the lanes opened so far are closed again.
    void Open(TConvertSession& session, int items, int lanes);
    // Runs the items on the open lanes and closes them. On the calling thread, in the items' order,
    // writes each item's lines to `outputer` and hands its result to `done`; every lane's progress
    // goes to `progress`, one lane at a time. Returns how many items were started. A failure that
    // escapes an item stops the run and is raised here once every lane has ended.
    int Run(TOutputer& outputer, const TConvertStatus::TEvent& progress,
            const std::function<void(TItemResult&)>& done);

  private:
    class TLane;
    struct TFinished {
        TItemResult Result;
        std::vector<std::string> Lines;
        std::exception_ptr Escaped;
    };

    void Work(TLane& lane);
    // Stop requested, or an item's failure escaped: every lane finishes its current row, no
    // further item starts.
    bool Stopping() const;
    // A row of a lane went through: a Stop that came as its item started stops it now.
    void Progress(TGridDataConverter& converter, TConvertStatus& status);
    // The next finished item in order, or nothing when the lanes ended before it.
    std::optional<TFinished> WaitFor(int index);
    // Writes each finished item's lines and hands on its result, in order, until the last item or
    // the first one not started; raises what escaped an item.
    void WriteInOrder(TOutputer& outputer, const std::function<void(TItemResult&)>& done);
    void JoinAndClose();
    void Close();

    std::vector<std::unique_ptr<TLane>> FLanes;
    int FItems = 0;         // of the session the lanes were opened for
    int FNext = 0;          // the next item a lane takes
    int FLanesRunning = 0;  // lanes whose thread has not ended
    std::vector<std::optional<TFinished>> FFinished;
    std::mutex FMutex;  // the fields above
    std::condition_variable FChanged;
    // Read by every lane after each row, so that an item that starts as Stop comes still stops.
    const std::atomic<bool>& FStopRequested;
    std::atomic<bool> FAbandoned = false;
    std::mutex FOutputMutex;  // the outputer and the progress event, shared by the lanes
    TConvertStatus::TEvent FProgress;
};
