#pragma once
// Sees what happens to the files of one folder (inotify): each atomic save of a file is one file
// renamed into it, each read one file opened.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

class TFolderWatch {
  public:
    // `mask`: the inotify events to see, e.g. IN_MOVED_TO or IN_OPEN.
    TFolderWatch(const std::string& folder, uint32_t mask) : FFd(::inotify_init1(IN_NONBLOCK)) {
        if (FFd < 0 || ::inotify_add_watch(FFd, folder.c_str(), mask) < 0)
            throw std::runtime_error("cannot watch " + folder);
    }
    ~TFolderWatch() { ::close(FFd); }
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    // The names of the files of the events since the last call, in order.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(FFd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) names.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

  private:
    int FFd;
};
