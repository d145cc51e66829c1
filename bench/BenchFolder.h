#pragma once
// Where the benchmark binary lies: libdb2embed.so and db2embed are built next to it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string BinaryFolder() {
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? n : 0);
    return path.substr(0, path.rfind('/'));
}

// libdb2embed.so loaded as the product loads it; ends the run when it cannot be.
inline void* OpenDb2Embed() {
    void* lib = dlopen((BinaryFolder() + "/libdb2embed.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(1);
    }
    return lib;
}
