#pragma once
// The one QApplication of a widget test binary, made on first use on Qt's offscreen platform.
#include <QApplication>
#include <cstdlib>

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "marrowgate-test";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);  // lives until exit, as Qt expects
    return *app;
}
