#pragma once
// TProgressMonitor: a progress display (bar, percent, status, notice) redrawn every `step` rows.
// TGUIProgressMonitor draws it on a progress bar and three labels.
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;

class TProgressMonitor {
  public:
    virtual ~TProgressMonitor() = default;
    virtual void SetTotal(int n) = 0;
    virtual void Progress(int n) = 0;
    virtual void Finish(int n) = 0;
    virtual void Reset() = 0;
    virtual void SetMessage(const std::string& text) = 0;
    virtual void SetStatus(const std::string& text) = 0;

    // Never 0: 0 becomes 1.
    void SetStep(int step) { FStep = step == 0 ? 1 : step; }
    int Step() const { return FStep; }
    void SetStartTime(int64_t ticks) { FStartTime = ticks; }
    void SetUnit(const std::string& unit) { FUnit = unit; }

  protected:
    int64_t FStartTime = 0;
    int FStep = 1;
    std::string FUnit;
};

// The redraw step for a total: 1 below 100 rows, a hundredth up to 10,000, then 100.
int ProgressStepFor(int total);

class TGUIProgressMonitor : public TProgressMonitor {
  public:
    // None owned; the notify label turns blue.
    void SetControls(QProgressBar* bar, QLabel* status, QLabel* percent, QLabel* notify);
    void SetTotal(int n) override;
    void Progress(int n) override;
    void Finish(int n) override;
    void Reset() override;
    void SetMessage(const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void AppendStatus(const std::string& text);

  private:
    void SetBarPosition(int n);
    void ShowPercent(int n);

    QProgressBar* FBar = nullptr;
    QLabel* FStatus = nullptr;
    QLabel* FNotify = nullptr;
    QLabel* FPercent = nullptr;
    int FTotal = 0;
    bool FUnknownTotal = false;
};
