#pragma once
// Where the benchmark binary lies: libdb2embed.so, db2embed and marrowgate are built next to it.
#include <unistd.h>

#include <string>

inline std::string BinaryFolder() {
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? n : 0);
    return path.substr(0, path.rfind('/'));
}
