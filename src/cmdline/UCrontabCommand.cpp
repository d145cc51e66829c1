/*
 * Runs the crontab program without a shell, either to list the user's crontab (-l) or to install
 * one from a temporary file. Run spawns the program with stdin on /dev/null and stdout and stderr
 * on two pipes. It drains both pipes with poll until both close, then reaps the child and keeps
 * its status. Read treats crontab's "no crontab for" complaint as an empty table. Change chains
 * Read, the caller's edit on a TCronTable, and Write.
 */
#include "cmdline/UCrontabCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cmdline/UCronTable.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

// Passed to posix_spawnp so the child gets this process's environment.
extern char** environ;

namespace {

struct TRunResult {
    // The exit code, or 128 plus the signal number when a signal ended the child.
    int Status = 0;
    std::string Out, Err;
};

void CloseBoth(int fds[2]) {
    ::close(fds[0]);
    ::close(fds[1]);
}

// Runs the program with its arguments (no shell) and collects what it writes.
TRunResult Run(const std::string& program, const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe(out) != 0) throw EError(std::string("Cannot start crontab. ") + std::strerror(errno));
    // When the second pipe fails, the first is closed before raising, so no descriptor leaks.
    if (::pipe(err) != 0) {
        CloseBoth(out);
        throw EError(std::string("Cannot start crontab. ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With stdin on /dev/null, crontab never waits on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child keeps only the write ends it uses.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error code instead of setting errno.
    int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        if (spawned == ENOENT)
            throw EError("The crontab command \"" + program +
                         "\" was not found. Install cron to schedule tasks.");
        throw EError("Cannot start \"" + program + "\". " + std::strerror(spawned));
    }

    // The parent's write ends are already closed, so each read end reaches end of file once the
    // child's copies close.
    TRunResult result;
    // Both pipes are polled at once, so a child blocked on a full stderr pipe cannot stall while
    // this side waits on stdout.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    while (open > 0) {
        // A failure other than EINTR ends reading, and the output gathered so far is kept.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts as well, so end of file is read and the pipe closed. Already closed
            // entries have fd -1.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                // The loop runs while open counts pipes still to be drained.
                --open;
            }
        }
    }
    int status = 0;
    // Retried on EINTR, so the child is always reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Example: a child killed by SIGTERM (15) reports 143.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string Complaint(const TRunResult& r) {
    // Stderr is preferred, then stdout; when both are blank the exit status is shown instead.
    std::string text = Trim(r.Err.empty() ? r.Out : r.Err);
    return text.empty() ? "exit status " + std::to_string(r.Status) : text;
}

}  // namespace

TCrontabCommand::TCrontabCommand() {
    const char* program = std::getenv("MARROWGATE_CRONTAB");
    // An empty variable counts as unset.
    FProgram = program && *program ? program : "crontab";
}

std::string TCrontabCommand::Read() const {
    TRunResult r = Run(FProgram, {"-l"});
    if (r.Status == 0) return r.Out;
    // How crontab says that the user has none yet.
    if (LowerCase(r.Err).find("no crontab for") != std::string::npos) return "";
    throw EError("Cannot read the crontab: " + Complaint(r));
}

void TCrontabCommand::Write(const std::string& text) const {
    // mkstemp replaces the XXXXXX in place, so the name is copied into a writable, null-ended
    // buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "marrowgate-crontab-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());  // owner-only, like the crontab itself
    if (fd < 0) throw EError(std::string("Cannot write the crontab. ") + std::strerror(errno));
    std::string file(name.data());
    // A single write is made, and anything short of the full text counts as failure.
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    TRunResult r;
    // crontab is only run when the whole text reached the file.
    if (written) r = Run(FProgram, {file});
    // The file is removed on every path before any error is raised.
    std::filesystem::remove(file);
    if (!written) throw EError("Cannot write the crontab.");
    if (r.Status != 0) throw EError("Cannot install the crontab: " + Complaint(r));
}

void TCrontabCommand::Change(const std::function<void(TCronTable&)>& change) const {
    // Read just before writing, so edits made elsewhere meanwhile are kept.
    TCronTable table(Read());
    // When the change throws, Write is never reached and the installed crontab stays as it was.
    change(table);
    Write(table.Text());
}
