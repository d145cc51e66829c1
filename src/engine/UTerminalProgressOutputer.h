#pragma once
// TTerminalProgressOutputer: the command-line outputer that also shows each item's progress on a
// terminal: one line redrawn in place while rows go through, then a summary line. The log file
// gets exactly what TLogConvertOutputer writes; the drawing goes only to the given stream.
#include <cstdint>
#include <ostream>
#include <string>

#include "engine/UConvertOutputer.h"

class TTerminalProgressOutputer : public TLogConvertOutputer {
  public:
    // Draws on out (not owned), at most once per redrawInterval milliseconds; lines are cut to
    // width columns (0: no limit) so that a redraw never wraps.
    explicit TTerminalProgressOutputer(std::ostream& out, int width = 0, int64_t redrawInterval = 200)
        : FOut(out), FWidth(width), FRedrawInterval(redrawInterval) {}
    // Ends a line left open by an item that failed, so later output starts on its own line.
    ~TTerminalProgressOutputer() override;

    // "45%  450000 / 1000000 rows  ..." as drawn at that moment; elapsed in milliseconds.
    static std::string ProgressLine(const TConvertStatus& status, int64_t elapsed);
    // "<source> -> <dest>: 1000000 rows in hh:mm:ss (n rows/s), n rejected".
    static std::string SummaryLine(const TConvertStatus& status, int64_t elapsed);

  protected:
    void DoStart(TConvertStatus& status) override;
    void DoProgress(TConvertStatus& status) override;
    void DoEnd(TConvertStatus& status) override;

  private:
    void Draw(const std::string& line, bool final);

    std::ostream& FOut;
    int FWidth;
    int64_t FRedrawInterval;
    int64_t FNextDraw = 0;
    bool FLineOpen = false;  // a progress line is on screen without its newline
};

// The column count of the terminal on that descriptor; 0 when it is none or does not say.
int TerminalWidth(int fd);
