#pragma once
// Wall time and the process's CPU time of a benchmark run; CPU time is what other work on a shared
// machine disturbs least.
#include <algorithm>
#include <chrono>

#include <time.h>

struct TTimes {
    double Wall = 0, Cpu = 0;
    void KeepBest(const TTimes& t) {
        Wall = std::min(Wall, t.Wall);
        Cpu = std::min(Cpu, t.Cpu);
    }
};

inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class TStopwatch {
  public:
    TTimes Elapsed() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - FWall).count(),
                CpuSeconds() - FCpu};
    }

  private:
    std::chrono::steady_clock::time_point FWall = std::chrono::steady_clock::now();
    double FCpu = CpuSeconds();
};
