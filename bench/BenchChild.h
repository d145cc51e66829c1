#pragma once
// A program run by a benchmark and waited for: wall time, and from the kernel's account of it (its
// descendants too) CPU time and peak RSS.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

struct TRun {
    double Wall = 0, Cpu = 0, RssMB = 0;
    int Status = -1;
};

// argv[0] is looked up in PATH when it has no '/'.
inline TRun RunChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    TRun run;
    run.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.Cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
              usage.ru_stime.tv_usec / 1e6;
    run.RssMB = usage.ru_maxrss / 1024.0;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
