#pragma once
// The one QApplication of a widget test binary, made on first use on Qt's offscreen platform.
#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "marrowgate-test";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);  // lives until exit, as Qt expects
    return *app;
}

// Saves a picture when MG_SCREENSHOTS names a folder (scripts/ui-screenshots).
inline void Screenshot(const QPixmap& picture, const char* name) {
    const char* folder = std::getenv("MG_SCREENSHOTS");
    if (!folder) return;
    std::filesystem::create_directories(folder);
    picture.save(QString(folder) + "/" + name + ".png");
}

inline void Screenshot(QWidget& widget, const char* name) {
    Screenshot(widget.grab(), name);
}
