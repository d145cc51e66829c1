#include "ui/wizard/UProgressMonitor.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cstdio>

#include "engine/UIterativeConverter.h"
#include "parse/UDateFormatParser.h"

int ProgressStepFor(int total) {
    if (total < 100) return 1;
    if (total <= 10000) return (total + 99) / 100;
    return 100;
}

namespace {

QString PercentText(int n, int total) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", n * 100.0 / total);
    return QString::fromLatin1(text);
}

void ShowWithHint(QLabel* label, const std::string& text) {
    if (!label) return;
    label->setText(QString::fromStdString(text));
    label->setToolTip(label->text());
}

}  // namespace

void TGUIProgressMonitor::SetControls(QProgressBar* bar, QLabel* status, QLabel* percent, QLabel* notify) {
    FBar = bar;
    FStatus = status;
    FPercent = percent;
    FNotify = notify;
    if (FNotify) FNotify->setStyleSheet("color: blue;");
    FUnit = "records";
    Reset();
}

void TGUIProgressMonitor::SetTotal(int n) {
    FUnknownTotal = n == -1;
    if (FBar) FBar->setMaximum(FUnknownTotal ? 0 : n);
    FTotal = n;
}

void TGUIProgressMonitor::SetBarPosition(int n) {
    if (!FBar) return;
    if (FUnknownTotal) FBar->setMaximum(n + 1);
    FBar->setValue(std::clamp(n, 0, FBar->maximum()));
    FBar->repaint();
}

void TGUIProgressMonitor::ShowPercent(int n) {
    if (FPercent && FTotal > 0) FPercent->setText(PercentText(n, FTotal));
}

void TGUIProgressMonitor::Progress(int n) {
    if (n % FStep != 0) return;
    SetBarPosition(n);
    ShowPercent(n);
    std::string total = FTotal > 0 ? std::to_string(FTotal) : "> " + std::to_string(n);
    int64_t elapsed = TickCount() - FStartTime;
    int64_t remaining = FTotal > 0 ? EstimateRemaining(n, FTotal, elapsed) : 0;
    SetStatus(std::to_string(n) + " " + FUnit + " / " + total + " " + FUnit + "    Elapsed: " +
              FormatDuration(elapsed) + "    Remaining: " + FormatDuration(remaining));
}

void TGUIProgressMonitor::Finish(int n) {
    SetBarPosition(n);
    if (FUnknownTotal && FBar) FBar->setMaximum(n);
    ShowPercent(n);
}

void TGUIProgressMonitor::Reset() {
    if (FBar) FBar->setValue(0);
    for (QLabel* label : {FStatus, FPercent, FNotify})
        if (label) ShowWithHint(label, "");
}

void TGUIProgressMonitor::SetMessage(const std::string& text) {
    ShowWithHint(FNotify, text);
}

void TGUIProgressMonitor::SetStatus(const std::string& text) {
    ShowWithHint(FStatus, text);
}

void TGUIProgressMonitor::AppendStatus(const std::string& text) {
    SetStatus((FStatus ? FStatus->text().toStdString() : std::string()) + "    " + text);
}
