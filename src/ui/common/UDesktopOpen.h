#pragma once
// Opening a file with the desktop's program for its kind (xdg-open), saying where the file is when
// no program could open it.
#include <QString>

// Returns at once; the message, when one is due, comes once xdg-open has given up.
void OpenWithDesktop(const QString& file);
