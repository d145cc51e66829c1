#pragma once
// TDbWorker: a connection of its own on a thread of its own, so that a window's statements and
// fetches never hold up the window. Jobs run on that thread one after another; each job's answer
// comes back on the thread that owns the worker.
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

class TUniConnection;

class TDbWorker : public QObject {
    Q_OBJECT
  public:
    using TJob = std::function<void(TUniConnection& connection)>;
    // Called with the job's error text, empty when it succeeded.
    using TDone = std::function<void(const QString& error)>;

    // The connection takes the settings of `settings` (a logged-on connection, read now) and opens
    // with the first job.
    explicit TDbWorker(const TUniConnection& settings, QObject* parent = nullptr);
    // Drops the jobs not started, waits for the running one and closes the connection.
    ~TDbWorker() override;

    // Runs `job` after the jobs posted before it; then `done` on this worker's thread, unless
    // `context` is gone by then.
    void Post(TJob job, TDone done, QObject* context);
    // From inside a job: runs `call` on this worker's thread, unless `context` is gone by then.
    void Report(std::function<void()> call, QObject* context);
    // Stops the statement a job runs now, where the provider can (see TUniConnection::Cancel).
    void Cancel();

  signals:
    // Sent when the last pending job's `done` has run.
    void Idle();

  private:
    struct TState;
    std::shared_ptr<TState> FState;  // shared with the jobs queued on the thread
    QThread FThread;
    QObject* FThreadContext;  // lives on FThread; jobs are queued to it
    int FPending = 0;         // jobs posted whose `done` has not run yet
};
