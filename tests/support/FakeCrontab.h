#pragma once
// A private crontab for tests: a wrapper script that acts like crontab -l / crontab FILE over a
// spool file in a temporary folder, named by MARROWGATE_CRONTAB for the object's lifetime.
// Installing a text with a line starting "bad" fails as crontab fails on a bad entry.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"

class TFakeCrontab {
  public:
    TFakeCrontab() {
        WriteFileText(Script(),
                      "#!/bin/sh\n"
                      "spool='" + Spool() + "'\n"
                      "case \"$1\" in\n"
                      "  -l) [ -f \"$spool\" ] || { echo \"no crontab for tester\" >&2; exit 1; }\n"
                      "      exec cat \"$spool\" ;;\n"
                      "  -*) echo \"crontab: invalid option -- '$1'\" >&2; exit 1 ;;\n"
                      "  *) if grep -q '^bad' \"$1\"; then\n"
                      "       echo \"\\\"$1\\\":1: bad minute\" >&2; echo 'errors in crontab file, can not install.' >&2; exit 1\n"
                      "     fi\n"
                      "     cat \"$1\" > \"$spool\" ;;\n"
                      "esac\n");
        ::chmod(Script().c_str(), 0755);
        ::setenv("MARROWGATE_CRONTAB", Script().c_str(), 1);
    }
    ~TFakeCrontab() { ::unsetenv("MARROWGATE_CRONTAB"); }

    std::string Script() const { return FDir.File("crontab"); }
    std::string Spool() const { return FDir.File("spool"); }
    bool Exists() const { return std::filesystem::exists(Spool()); }
    std::string Text() const { return ReadFileText(Spool()); }
    void SetText(const std::string& text) const { WriteFileText(Spool(), text); }

  private:
    TTempDir FDir;
};
