/*
 * Runs posted jobs on FThread as queued calls to FThreadContext, so they run one at a time in
 * posting order. Each job calls Connect, then runs, and its error text goes back by a second
 * queued call to the worker's own thread. TState is shared with every queued lambda and holds the
 * connection and the Closing flag, which lets the destructor drop jobs not yet started. FPending
 * counts posts whose done has not run and sends Idle when it reaches zero.
 */
#include "ui/workbench/UDbWorker.h"

#include <QPointer>
#include <atomic>

#include "platform/dal/UUniConnection.h"

struct TDbWorker::TState {
    TUniConnection Connection;
    std::atomic<bool> Closing = false;
};

TDbWorker::TDbWorker(const TUniConnection& settings, QObject* parent)
    : QObject(parent), FState(std::make_shared<TState>()), FThreadContext(new QObject) {
    FState->Connection.AssignSettings(settings);
    FThread.setObjectName("DbWorker");
    FThreadContext->moveToThread(&FThread);
    FThread.start();
}

TDbWorker::~TDbWorker() {
    // Set before quit, so any job still queued returns without running.
    FState->Closing = true;
    FThread.quit();
    FThread.wait();
    delete FThreadContext;  // with the jobs still queued to it
    try {
        FState->Connection.Disconnect();
    } catch (...) {
        // A failing rollback while closing has nobody left to tell.
    }
}

void TDbWorker::Post(TJob job, TDone done, QObject* context) {
    ++FPending;
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        FThreadContext,
        [this, state = FState, job = std::move(job), done = std::move(done), guard] {
            // Jobs queued before the destructor set Closing end here without touching the
            // connection.
            if (state->Closing) return;
            QString error;
            try {
                state->Connection.Connect();
                job(state->Connection);
            } catch (const std::exception& e) {
                error = QString::fromStdString(e.what());
                // An exception with no text still gives a non-empty error, because done reads an
                // empty one as success.
                if (error.isEmpty()) error = "Unknown error";
            }
            QMetaObject::invokeMethod(
                this,
                [this, done, guard, error] {
                    // done may destroy this worker, e.g. when a panel replaces it; self tells
                    // whether FPending can still be touched.
                    QPointer<TDbWorker> self(this);
                    if (guard) done(error);
                    if (self && --FPending == 0) emit Idle();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TDbWorker::Cancel() {
    FState->Connection.Cancel();
}

void TDbWorker::Report(std::function<void()> call, QObject* context) {
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        this,
        [call = std::move(call), guard] {
            if (guard) call();
        },
        Qt::QueuedConnection);
}
