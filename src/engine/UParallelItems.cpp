#include "engine/UParallelItems.h"

#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "db/UDBObjectFactory.h"
#include "engine/UConvertOutputer.h"
#include "engine/UGridDataConverter.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "session/UConvertFactories.h"
#include "session/UConvertSession.h"

namespace fs = std::filesystem;

namespace {

// A second connection to the database of `published`, with the same settings (so through the
// same SSH tunnel).
std::unique_ptr<TDBObjectFactory> Reconnect(TDBObjectFactory& published) {
    auto factory = std::make_unique<TDBObjectFactory>(published.GetDBType());
    TUniConnection& connection = factory->GetConnection();
    connection.AssignSettings(published.GetConnection());
    connection.Connect();
    return factory;
}

// A lane's own connections to the databases of the run, in the form ConvertFactories() gives them.
class TLaneDatabases {
  public:
    explicit TLaneDatabases(const TAppObjects& published) : FObjects(published) {
        FSource = Reconnect(*published.SourceFactory);
        if (published.DestFactory != published.SourceFactory) FDest = Reconnect(*published.DestFactory);
        TDBObjectFactory* dest = FDest ? FDest.get() : FSource.get();
        FSourceConvert.SetConnection(&FSource->GetConnection());
        FDestConvert.SetConnection(&dest->GetConnection());
        FObjects.SourceFactory = FSource.get();
        FObjects.DestFactory = dest;
        FObjects.SourceConvertFactory = &FSourceConvert;
        FObjects.DestConvertFactory = &FDestConvert;
    }
    const TAppObjects& Objects() const { return FObjects; }

  private:
    std::unique_ptr<TDBObjectFactory> FSource;
    std::unique_ptr<TDBObjectFactory> FDest;  // none when one database is both
    TDBConvertObjectFactory FSourceConvert;
    TDBConvertObjectFactory FDestConvert;
    TAppObjects FObjects;
};

// Keeps the report lines of a lane's current item; hands each row's progress on.
class TLaneOutputer : public TLogConvertOutputer {
  public:
    explicit TLaneOutputer(TConvertStatus::TEvent progress) : FProgress(std::move(progress)) {}
    void WriteLine(const std::string& text) override { FLines.push_back(text); }
    std::vector<std::string> TakeLines() { return std::exchange(FLines, {}); }

  protected:
    void DoProgress(TConvertStatus& status) override { FProgress(status); }

  private:
    TConvertStatus::TEvent FProgress;
    std::vector<std::string> FLines;
};

// A private folder for the copy of the session the lanes load, removed with it.
class TSessionCopy {
  public:
    explicit TSessionCopy(TConvertSession& session) {
        std::string folder = (fs::temp_directory_path() / "marrowgate-lanes-XXXXXX").string();
        if (!mkdtemp(folder.data())) throw EError("Cannot create a folder for the lanes' session: " + folder);
        FFolder = folder;
        FFile = (FFolder / ("session." + session.DefaultExt())).string();
        TIniFileScope file(FFile, TIniFileScope::Write, 0600);
        session.SaveOptions(FFile);
        file.Commit();
    }
    ~TSessionCopy() {
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }
    const std::string& File() const { return FFile; }

  private:
    fs::path FFolder;
    std::string FFile;
};

}  // namespace

class TParallelItems::TLane {
  public:
    TLane(TParallelItems& run, TConvertSession& session, const std::string& copyFile)
        : FDatabases(ConvertFactories()),
          FOutputer([this, &run](TConvertStatus& status) { run.Progress(FConverter, status); }) {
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
    // The item's result, with the tables it loaded for the steps after the run.
    TItemResult RunItem(int index) {
        TItemResult result = TItemRunner(*FSession, FConverter, FOutputer).Run(index);
        result.Tables = FSession->TakeLoadedTables();
        return result;
    }
    std::vector<std::string> TakeLines() { return FOutputer.TakeLines(); }
    std::thread Thread;

  private:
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

int TParallelItems::Run(TOutputer& outputer, const TConvertStatus::TEvent& progress,
                        const std::function<void(TItemResult&)>& done) {
    FNext = 0;
    FAbandoned = false;
    FFinished.assign(FItems, std::nullopt);
    FProgress = progress;
    FLanesRunning = static_cast<int>(FLanes.size());
    for (auto& lane : FLanes) lane->Thread = std::thread([this, &lane] { Work(*lane); });
    try {
        WriteInOrder(outputer, done);
    } catch (...) {
        FAbandoned = true;
        JoinAndClose();
        throw;
    }
    JoinAndClose();
    return FNext;
}

void TParallelItems::WriteInOrder(TOutputer& outputer, const std::function<void(TItemResult&)>& done) {
    for (int index = 0; index < FItems; ++index) {
        std::optional<TFinished> finished = WaitFor(index);
        if (!finished) return;
        if (finished->Escaped) std::rethrow_exception(finished->Escaped);
        std::lock_guard lock(FOutputMutex);
        for (const std::string& line : finished->Lines) outputer.WriteLine(line);
        done(finished->Result);
    }
}

void TParallelItems::JoinAndClose() {
    for (auto& lane : FLanes) lane->Thread.join();
    Close();
}

bool TParallelItems::Stopping() const {
    return FStopRequested || FAbandoned;
}

void TParallelItems::Progress(TGridDataConverter& converter, TConvertStatus& status) {
    if (Stopping()) converter.Stop();
    std::lock_guard lock(FOutputMutex);
    if (FProgress) FProgress(status);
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
        TFinished finished;
        try {
            finished.Result = lane.RunItem(index);
        } catch (...) {
            finished.Escaped = std::current_exception();
            FAbandoned = true;
        }
        finished.Lines = lane.TakeLines();
        std::lock_guard lock(FMutex);
        FFinished[index] = std::move(finished);
        FChanged.notify_all();
    }
    std::lock_guard lock(FMutex);
    --FLanesRunning;
    FChanged.notify_all();
}

std::optional<TParallelItems::TFinished> TParallelItems::WaitFor(int index) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return FFinished[index].has_value() || FLanesRunning == 0; });
    return std::exchange(FFinished[index], std::nullopt);
}
