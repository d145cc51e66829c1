#pragma once
// Helpers of the batch file and scheduled tasks window tests: recorded message boxes and shell runs.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "MessageBoxRecorder.h"

struct TShellRun {
    int Status = -1;
    std::string Output;
};

// sh -c command, standard output collected, standard error with it.
inline TShellRun RunShell(const std::string& command) {
    TShellRun run;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.Output.append(buffer, n);
        int status = ::pclose(pipe);
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}
