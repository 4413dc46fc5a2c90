#include "spawn.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared by no POSIX header on some systems, macOS among them.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace snipcut {

bool runProgram(const std::vector<std::string>& argv, std::string& output, bool quiet) {
    int out[2];
    if (argv.empty() || pipe(out) != 0) {
        return false;
    }
    // Only the copy on standard output reaches the program: a write end under its own number
    // would hold the pipe open for whatever the program leaves running (macOS has no pipe2).
    for (int fd : out) {
        if (fd != STDOUT_FILENO) {
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<std::string> words = argv;
    std::vector<char*> pointers(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), pointers.begin(),
                   [](std::string& word) { return word.data(); });
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char chunk[4096];
    for (ssize_t got; failed == 0 && (got = read(out[0], chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno != EINTR) {
            break;
        }
        output.append(chunk, static_cast<size_t>(std::max<ssize_t>(got, 0)));
    }
    close(out[0]);
    int status = 0;
    pid_t waited = -1;
    while (failed == 0 && (waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return failed == 0 && waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace snipcut
