#include "platform/os/UWindowsTextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

std::string ReadFileBytes(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
    std::string bytes;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
    int error = errno;
    ::close(fd);
    if (got < 0) throw EError("Cannot read file \"" + fileName + "\": " + std::strerror(error));
    return bytes;
}

std::string ReadWindowsTextFile(const std::string& fileName) {
    return WindowsTextToUtf8(ReadFileBytes(fileName));
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
