#pragma once
// TParallelItems runs the items of a session several at a time, on lanes: each lane has its own
// connections to both databases, its own copy of the session (so its own units of work) and its
// own row loop, and takes the next item not yet taken. Items are configured one at a time in the
// listed order, so tables "To Be Created" get the names one lane would give them, and items into the
// same table load one after another, in that order. What an item shows
// (report lines, the start, errors and end of its row loop) is kept and passed on by the calling
// thread in the items' order, so the log and the display read as if the items had run one after
// another; the item passed on at the moment also shows its progress.
#include <atomic>
#include <condition_variable>
#include <exception>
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
    // published ones (waiting for each other's locks without limit), and their copies of the
    // session. Fails, naming the cause, when one cannot be opened; the lanes opened so far are
    // closed again.
    void Open(TConvertSession& session, int items, int lanes);
    // Runs the items on the open lanes and closes them. On the calling thread, in the items' order,
    // writes each item's lines to `outputer`, fires its status events on `status` (with the item's
    // counts and texts) and hands its index and result to `done`. Returns how many items were
    // started. A failure that escapes an item stops the run and is raised here once every lane has
    // ended.
    int Run(TOutputer& outputer, TConvertStatus& status, const std::function<void(int, TItemResult&)>& done);

  private:
    class TLane;
    class TLaneOutputer;
    // A report line (no event), or an event of the item's status with the status at that moment.
    struct TShown {
        std::string Line;
        TConvertStatus::TEvent TConvertStatus::*Event = nullptr;
        TConvertState State;
    };
    // What an item showed that is not passed on yet, and how it ended.
    struct TItemShow {
        std::vector<TShown> Shown;
        std::optional<TConvertState> Latest;  // its state at a recent row
        std::string Dest;                     // the table it loads, once configured
        bool Finished = false;
        TItemResult Result;
        std::exception_ptr Escaped;
    };

    void Work(TLane& lane);
    // Stop requested, or an item's failure escaped: every lane finishes its current row, no
    // further item starts.
    bool Stopping() const;
    // From the lanes, about item `index`.
    void Show(int index, TShown shown);
    void Progress(int index, const TConvertState& state);
    void Finish(int index, TItemResult result, std::exception_ptr escaped);
    // Item `index` waits until the items before it are configured.
    void WaitToConfigure(int index);
    void Configured(int index, const std::string& dest);
    // Item `index` waits until the items before it that load the same table have finished.
    void WaitForDest(int index);
    // On the calling thread: each item's showing and result, in order, until the last item or the
    // first one not started; raises what escaped an item.
    void ShowInOrder(TOutputer& outputer, TConvertStatus& status,
                     const std::function<void(int, TItemResult&)>& done);
    // Passes on what item `index` shows until it has finished; false when the lanes ended before
    // it started.
    bool ShowItem(int index, TOutputer& outputer, TConvertStatus& status);
    void JoinAndClose();
    void Close();

    std::vector<std::unique_ptr<TLane>> FLanes;
    int FItems = 0;         // of the session the lanes were opened for
    int FNext = 0;          // the next item a lane takes
    int FConfigured = 0;    // items configured so far, in order
    int FLanesRunning = 0;  // lanes whose thread has not ended
    std::vector<TItemShow> FShows;
    std::mutex FMutex;  // the fields above
    std::condition_variable FChanged;
    // Read by every lane after each row, so that an item that starts as Stop comes still stops.
    const std::atomic<bool>& FStopRequested;
    std::atomic<bool> FAbandoned = false;
};
