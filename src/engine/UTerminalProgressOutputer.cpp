#include "engine/UTerminalProgressOutputer.h"

#include <sys/ioctl.h>
#include <time.h>

#include <algorithm>

#include "engine/UIterativeConverter.h"
#include "parse/UDateFormatParser.h"

namespace {

// The coarse clock costs a few nanoseconds; its few milliseconds of grain are plenty for a throttle.
int64_t CoarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Over at least a second: the pace of the first milliseconds says nothing.
std::string RowsPerSecond(int rows, int64_t elapsed) {
    return std::to_string(static_cast<int64_t>(rows) * 1000 / std::max<int64_t>(elapsed, 1000)) + " rows/s";
}

std::string Names(const TConvertStatus& status) {
    if (status.SourceDesc.empty() || status.DestDesc.empty()) return status.SourceDesc + status.DestDesc;
    return status.SourceDesc + " -> " + status.DestDesc;
}

}  // namespace

std::string TTerminalProgressOutputer::ProgressLine(const TConvertStatus& status, int64_t elapsed) {
    std::string line;
    if (status.Total > 0)
        line = std::to_string(static_cast<int64_t>(status.Converted) * 100 / status.Total) + "%  " +
               std::to_string(status.Converted) + " / " + std::to_string(status.Total) + " rows";
    else
        line = std::to_string(status.Converted) + " rows";
    line += "  " + RowsPerSecond(status.Converted, elapsed) + "  Elapsed: " + FormatDuration(elapsed);
    if (status.Total > 0)
        line += "  Remaining: " + FormatDuration(EstimateRemaining(status.Converted, status.Total, elapsed));
    line += "  Rejected: " + std::to_string(status.Errors);
    std::string names = Names(status);
    return names.empty() ? line : line + "  " + names;
}

std::string TTerminalProgressOutputer::SummaryLine(const TConvertStatus& status, int64_t elapsed) {
    std::string names = Names(status);
    return (names.empty() ? std::string() : names + ": ") + std::to_string(status.Converted) + " rows in " +
           FormatDuration(elapsed) + " (" + RowsPerSecond(status.Converted, elapsed) + "), " +
           std::to_string(status.Errors) + " rejected";
}

TTerminalProgressOutputer::~TTerminalProgressOutputer() {
    if (FLineOpen) FOut << '\n' << std::flush;
}

void TTerminalProgressOutputer::DoStart(TConvertStatus& status) {
    TLogConvertOutputer::DoStart(status);
    // An item that failed left its last line open: keep it on screen.
    if (FLineOpen) FOut << '\n';
    FNextDraw = CoarseMilliseconds() + FRedrawInterval;
    Draw(ProgressLine(status, 0), false);
}

void TTerminalProgressOutputer::DoProgress(TConvertStatus& status) {
    int64_t now = CoarseMilliseconds();
    if (now < FNextDraw) return;
    FNextDraw = now + FRedrawInterval;
    Draw(ProgressLine(status, status.Elapsed()), false);
}

void TTerminalProgressOutputer::DoEnd(TConvertStatus& status) {
    TLogConvertOutputer::DoEnd(status);
    Draw(SummaryLine(status, status.Elapsed()), true);
}

void TTerminalProgressOutputer::Draw(const std::string& line, bool final) {
    // The final line keeps its whole text: it scrolls away like any output and may wrap.
    const std::string& shown =
        !final && FWidth > 1 && static_cast<int>(line.size()) >= FWidth ? line.substr(0, FWidth - 1) : line;
    FOut << '\r' << shown << "\x1b[K";
    if (final) FOut << '\n';
    FOut.flush();
    FLineOpen = !final;
}

int TerminalWidth(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}
