#include "ui/common/UDesktopOpen.h"

#include <QFileInfo>
#include <QProcess>

#include "ui/common/UMessageBox.h"

namespace {

void SayWhereItIs(const QString& file) {
    QFileInfo info(file);
    ShowInformation("No program could open \"" + info.fileName() + "\" here. The file is in " +
                    info.absolutePath() + ".");
}

}  // namespace

void OpenWithDesktop(const QString& file) {
    // Not killed when the window mode ends: the program it starts stays open. It deletes itself.
    auto* opener = new QProcess;
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, file](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) SayWhereItIs(file);
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, file](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        SayWhereItIs(file);
        opener->deleteLater();
    });
    opener->start("xdg-open", {file});
}
