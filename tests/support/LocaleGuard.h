#pragma once
// Pins the process locale settings to a named locale for one test and restores them afterwards.
#include <string>

#include "platform/os/ULocaleSettings.h"

class TLocaleGuard {
  public:
    explicit TLocaleGuard(const std::string& locale) : FSaved(FormatSettings()) {
        SetFormatSettings(TFormatSettings::FromLocale(locale));
    }
    ~TLocaleGuard() { SetFormatSettings(FSaved); }
    TLocaleGuard(const TLocaleGuard&) = delete;
    TLocaleGuard& operator=(const TLocaleGuard&) = delete;

  private:
    TFormatSettings FSaved;
};
