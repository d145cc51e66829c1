#include "engine/UParallelItems.h"

#include <chrono>
#include <thread>
#include <utility>

#include "base/ULogger.h"
#include "engine/UConvertOutputer.h"
#include "engine/UGridDataConverter.h"
#include "engine/ULaneDatabases.h"
#include "platform/os/UFolders.h"
#include "platform/os/UMyIniFile.h"
#include "session/UConvertFactories.h"
#include "session/UConvertSession.h"

namespace {

// How long the calling thread waits for news of the item it shows before it shows its progress again.
constexpr std::chrono::milliseconds ShowInterval(100);

// The copy of the session the lanes load, in a private folder removed with it.
class TSessionCopy {
  public:
    explicit TSessionCopy(TConvertSession& session)
        : FFolder("marrowgate-lanes"), FFile(FFolder.File("session." + session.DefaultExt())) {
        TIniFileScope file(FFile, TIniFileScope::Write, 0600);
        session.SaveOptions(FFile);
        file.Commit();
    }
    const std::string& File() const { return FFile; }

  private:
    TPrivateTempFolder FFolder;
    std::string FFile;
};

}  // namespace

// Keeps what a lane's current item shows for the calling thread; stops the item's row loop when
// the run stops.
class TParallelItems::TLaneOutputer : public TConvertOutputer {
  public:
    TLaneOutputer(TParallelItems& run, TGridDataConverter& converter) : FRun(run), FConverter(converter) {}
    void SetItem(int index) { FIndex = index; }
    void WriteLine(const std::string& text) override { FRun.Show(FIndex, {text}); }

  protected:
    void DoError(TConvertStatus& status) override { Show(&TConvertStatus::OnError, status); }
    void DoMessage(TConvertStatus& status) override { Show(&TConvertStatus::OnMessage, status); }
    void DoStart(TConvertStatus& status) override {
        FNextProgress = 0;
        Show(&TConvertStatus::OnStart, status);
    }
    void DoEnd(TConvertStatus& status) override { Show(&TConvertStatus::OnEnd, status); }
    // A Stop that came as the item started stops it now; the counts go on a few times a second.
    void DoProgress(TConvertStatus& status) override {
        if (FRun.Stopping()) FConverter.Stop();
        const int64_t now = TickCount();
        if (now < FNextProgress) return;
        FNextProgress = now + ProgressInterval;
        FRun.Progress(FIndex, status);
    }

  private:
    static constexpr int64_t ProgressInterval = 50;  // milliseconds

    void Show(TConvertStatus::TEvent TConvertStatus::*event, const TConvertState& state) {
        FRun.Show(FIndex, {{}, event, state});
    }

    TParallelItems& FRun;
    TGridDataConverter& FConverter;
    int FIndex = 0;
    int64_t FNextProgress = 0;
};

class TParallelItems::TLane {
  public:
    TLane(TParallelItems& run, TConvertSession& session, const std::string& copyFile)
        : FRun(run), FDatabases(ConvertFactories()), FOutputer(run, FConverter) {
        TThreadConvertFactories own(FDatabases.Objects());
        FSession = session.LoadCopy(copyFile);
        FConverter.SetConvertItem(&FSession->Item());
        FOutputer.SetStatus(&FConverter.Status());
        FOutputer.Attach();
    }
    ~TLane() {
        TThreadConvertFactories own(FDatabases.Objects());
        FSession.reset();
    }

    const TAppObjects& Databases() const { return FDatabases.Objects(); }
    // The item's result, with what the session itself needs to know after the run.
    TItemResult RunItem(int index) {
        FOutputer.SetItem(index);
        TItemRunner runner(*FSession, FConverter, FOutputer);
        TItemResult result;
        FRun.WaitToConfigure(index);
        bool configured = false;
        try {
            configured = runner.Configure(index, result);
        } catch (...) {
            FRun.Configured(index, {});
            throw;
        }
        result.ConfiguredDest = FSession->ConfiguredDest(index);
        FRun.Configured(index, result.ConfiguredDest);
        if (configured) {
            FRun.WaitForDest(index);
            runner.Load(index, result);
        }
        result.Tables = FSession->TakeLoadedTables();
        return result;
    }
    std::thread Thread;

  private:
    TParallelItems& FRun;
    TLaneDatabases FDatabases;  // outlives the session's objects
    std::unique_ptr<TConvertSession> FSession;
    TGridDataConverter FConverter;
    TLaneOutputer FOutputer;
};

TParallelItems::TParallelItems(const std::atomic<bool>& stopRequested) : FStopRequested(stopRequested) {}

TParallelItems::~TParallelItems() {
    Close();
}

void TParallelItems::Open(TConvertSession& session, int items, int lanes) {
    Close();
    TSessionCopy copy(session);
    try {
        for (int i = 0; i < lanes; ++i)
            FLanes.push_back(std::make_unique<TLane>(*this, session, copy.File()));
    } catch (...) {
        Close();
        throw;
    }
    FItems = items;
}

void TParallelItems::Close() {
    FLanes.clear();
}

int TParallelItems::Run(TOutputer& outputer, TConvertStatus& status,
                        const std::function<void(int, TItemResult&)>& done) {
    FNext = 0;
    FConfigured = 0;
    FAbandoned = false;
    FShows.clear();
    FShows.resize(FItems);
    FLanesRunning = static_cast<int>(FLanes.size());
    // The lanes' lines on a redirected logger go where the calling thread's go.
    const TThreadLogRedirect* redirects = TThreadLogRedirect::Current();
    for (auto& lane : FLanes)
        lane->Thread = std::thread([this, &lane, redirects] {
            TInheritedLogRedirects inherited(redirects);
            Work(*lane);
        });
    try {
        ShowInOrder(outputer, status, done);
    } catch (...) {
        FAbandoned = true;
        JoinAndClose();
        throw;
    }
    JoinAndClose();
    return FNext;
}

void TParallelItems::ShowInOrder(TOutputer& outputer, TConvertStatus& status,
                                 const std::function<void(int, TItemResult&)>& done) {
    for (int index = 0; index < FItems; ++index) {
        if (!ShowItem(index, outputer, status)) return;
        TItemShow& item = FShows[index];
        if (item.Escaped) std::rethrow_exception(item.Escaped);
        done(index, item.Result);
    }
}

bool TParallelItems::ShowItem(int index, TOutputer& outputer, TConvertStatus& status) {
    TItemShow& item = FShows[index];
    bool looping = false;  // between the start and the end of its row loop
    for (;;) {
        std::vector<TShown> shown;
        std::optional<TConvertState> latest;
        bool finished;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait_for(lock, ShowInterval,
                              [&] { return !item.Shown.empty() || item.Finished || FLanesRunning == 0; });
            shown = std::exchange(item.Shown, {});
            latest = std::exchange(item.Latest, std::nullopt);
            finished = item.Finished;
            if (!finished && shown.empty() && FLanesRunning == 0) return false;
        }
        for (TShown& one : shown) {
            if (!one.Event) {
                outputer.WriteLine(one.Line);
                continue;
            }
            if (one.Event == &TConvertStatus::OnStart) looping = true;
            if (one.Event == &TConvertStatus::OnEnd) looping = false;
            status.TakeState(one.State);
            if (status.*one.Event) (status.*one.Event)(status);
        }
        if (finished) return true;
        if (!looping) continue;
        // Also when nothing changed: the window mode handles its events as progress is shown.
        if (latest) status.TakeState(*latest);
        if (status.OnProgress) status.OnProgress(status);
    }
}

void TParallelItems::JoinAndClose() {
    for (auto& lane : FLanes) lane->Thread.join();
    Close();
}

bool TParallelItems::Stopping() const {
    return FStopRequested || FAbandoned;
}

void TParallelItems::Show(int index, TShown shown) {
    std::lock_guard lock(FMutex);
    FShows[index].Shown.push_back(std::move(shown));
    FChanged.notify_all();
}

void TParallelItems::Progress(int index, const TConvertState& state) {
    std::lock_guard lock(FMutex);
    FShows[index].Latest = state;
}

void TParallelItems::Finish(int index, TItemResult result, std::exception_ptr escaped) {
    std::lock_guard lock(FMutex);
    TItemShow& item = FShows[index];
    item.Result = std::move(result);
    item.Escaped = escaped;
    item.Finished = true;
    FChanged.notify_all();
}

void TParallelItems::WaitToConfigure(int index) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return FConfigured == index; });
}

void TParallelItems::Configured(int index, const std::string& dest) {
    std::lock_guard lock(FMutex);
    FShows[index].Dest = dest;
    ++FConfigured;
    FChanged.notify_all();
}

void TParallelItems::WaitForDest(int index) {
    const std::string& dest = FShows[index].Dest;
    if (dest.empty()) return;
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] {
        for (int before = 0; before < index; ++before)
            if (FShows[before].Dest == dest && !FShows[before].Finished) return false;
        return true;
    });
}

void TParallelItems::Work(TLane& lane) {
    TThreadConvertFactories own(lane.Databases());
    for (;;) {
        int index;
        {
            std::lock_guard lock(FMutex);
            if (Stopping() || FNext == FItems) break;
            index = FNext++;
        }
        TItemResult result;
        std::exception_ptr escaped;
        try {
            result = lane.RunItem(index);
        } catch (...) {
            escaped = std::current_exception();
            FAbandoned = true;
        }
        Finish(index, std::move(result), escaped);
    }
    std::lock_guard lock(FMutex);
    --FLanesRunning;
    FChanged.notify_all();
}
