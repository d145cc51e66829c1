#pragma once
// What both Jet write benchmarks share: timing, the write figures and mdb-export reading back.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

inline double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

inline void PrintWriteFigures(const char* how, long rows, long batch, double seconds,
                              const std::string& file) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "wrote %ld rows %s in %.2f s: %.0f rows/s, %ld rows per transaction, file %.1f MB, peak RSS %.1f "
        "MB\n",
        rows, how, seconds, rows / seconds, batch,
        static_cast<double>(std::filesystem::file_size(file)) / 1e6, usage.ru_maxrss / 1024.0);
}

// Times mdb-export reading table Bench of file, removes the file; 0 when it gave `rows` rows.
inline int ExportAndCheck(const std::string& file, long rows) {
    auto start = std::chrono::steady_clock::now();
    std::string command = "mdb-export '" + file + "' Bench | wc -l";
    std::FILE* p = popen(command.c_str(), "r");
    long lines = 0;
    if (p && std::fscanf(p, "%ld", &lines) != 1) lines = -1;
    if (p) pclose(p);
    std::printf("mdb-export read %ld rows back in %.2f s\n", lines - 1, Seconds(start));
    std::filesystem::remove(file);
    return lines - 1 == rows ? 0 : 1;
}
