#pragma once
// The run page's controllers: TConvertSessionExecuteController runs the session through its own
// executor and window outputer; the batch class adds the per-item output (grid or second bar).
#include <memory>

#include "engine/UConvertOutputer.h"
#include "ui/wizard/UDataConvertController.h"

class TConvertSessionExecutor;
class TProgressConvertOutputer;

class TConvertSessionExecuteController : public TDataConvertController {
  public:
    TConvertSessionExecuteController();
    ~TConvertSessionExecuteController() override;

    void CreateView() override;
    void SetSession(TConvertSession* session);
    // Checks both logons, then runs the session into the page's output.
    virtual void Run();
    virtual void Stop();
    bool Running() const { return FRunning; }

    TConvertSessionExecutor& Executor() { return *FExecutor; }
    TProgressConvertOutputer& Outputer() { return *FOutputer; }

  protected:
    TConvertSession* FSession = nullptr;

  private:
    std::unique_ptr<TConvertSessionExecutor> FExecutor;
    std::unique_ptr<TProgressConvertOutputer> FOutputer;
    bool FRunning = false;
};

class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
  public:
    ~TNItemConvertSessionExecuteController() override;
    void CreateView() override;
    void Stop() override;
    TBatchOutputer* BatchOutputer() const { return FBatchOutputer.get(); }

  private:
    std::unique_ptr<TBatchOutputer> FBatchOutputer;
};
