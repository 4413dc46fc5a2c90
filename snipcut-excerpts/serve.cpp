#include "serve.hpp"

#include "readfile.hpp"
#include "request.hpp"
#include "sys.hpp"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace snipcut {

namespace {

// Where the system tells of each change to the file, the server sleeps until one comes and
// looks for its client's end this often; elsewhere it looks at the file this often.
constexpr int checkEveryMs = 250;
constexpr int lookEveryMs = 2;
constexpr int endingSignals[] = {SIGHUP, SIGTERM};

// A signal handler can only reach the serving loop through a descriptor it writes to.
volatile sig_atomic_t endedBy = 0;
int wakeFd = -1;

void noteEnding(int signal) {
    endedBy = signal;
    char byte = 0;
    [[maybe_unused]] ssize_t written = write(wakeFd, &byte, 1);
}

int failed(const FileError& error) {
    writeAll(STDERR_FILENO, "snipcut-excerpts: " + describe(error) + "\n");
    return 1;
}

// The whole file open as `fd`, read from its start.
int readFrom(int fd, std::string& text) {
    return lseek(fd, 0, SEEK_SET) < 0 ? errno : readRest(fd, text);
}

// Whether `path` still names the file open as `fd`.
bool stillNamed(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    return lstat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// A descriptor that becomes readable when the file changes, or -1 where there is none.
int watchChanges([[maybe_unused]] const std::string& path) {
#if defined(__linux__)
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Removing or renaming it changes its links, or moves it.
    constexpr uint32_t changes = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF;
    if (fd >= 0 && inotify_add_watch(fd, path.c_str(), changes) < 0) {
        close(fd);
        fd = -1;
    }
    return fd;
#else
    return -1;
#endif
}

struct Channel {
    const std::string& path;
    int fd;     // the request file, read-only
    int watch;  // its changes, or -1
    int wakeup; // readable once an ending signal came
};

// Waits for a change to the file; false once the client is gone or a signal ends the serving.
bool waitForChange(const Channel& channel, pid_t parent) {
    char drained[4096];
    for (;;) {
        // Standard output is the client's pipe: its end closed, the client is gone.
        pollfd wanted[] = {
            {channel.wakeup, POLLIN, 0}, {STDOUT_FILENO, 0, 0}, {channel.watch, POLLIN, 0}};
        int ready = poll(wanted, channel.watch >= 0 ? 3 : 2,
                         channel.watch >= 0 ? checkEveryMs : lookEveryMs);
        if (endedBy != 0 || (wanted[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return false;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready > 0 && (wanted[2].revents & POLLIN) != 0) {
            while (read(channel.watch, drained, sizeof drained) > 0) {
            }
            return true;
        }
        if (getppid() != parent) {
            return false;
        }
        if (channel.watch < 0) {
            return true;
        }
        if (!stillNamed(channel.path, channel.fd)) {
            return true; // the serving loop finds it gone and says so
        }
    }
}

// Where the extension of `path`'s last part starts (its end when it has none).
size_t extensionAt(const std::string& path) {
    size_t base = path.rfind('/') + 1; // npos + 1 is 0
    size_t dot = path.rfind('.');
    return dot == std::string::npos || dot <= base ? path.size() : dot;
}

// The name a server gives the file it serves: `path` with its process number before the
// extension, so that two builds of one job, each with its server, never share one.
std::string servingName(const std::string& path, pid_t pid) {
    size_t dot = extensionAt(path);
    return path.substr(0, dot) + "." + std::to_string(pid) + path.substr(dot);
}

// Whether the file open as `fd` holds the greeting numbered `number`, a request of no words.
int holdsGreeting(int fd, const std::string& number, bool& holds) {
    std::string text;
    int err = readFrom(fd, text);
    Request request = readRequest(text);
    holds = request.whole && request.words.empty() && request.number == number;
    return err;
}

// Answers each request once, until the end; answers the exit status.
int serve(const Channel& channel, RequestHandler handle, std::string answered) {
    const pid_t parent = getppid();
    const std::string directory = directoryPart(channel.path);
    std::string text;
    for (;;) {
        if (int err = readFrom(channel.fd, text)) {
            return failed({"read", channel.path, err});
        }
        Request request = readRequest(text);
        if (request.complete && request.number != answered) {
            answered = request.number;
            if (request.whole && request.words.size() == 1 && request.words[0] == "quit") {
                return 0;
            }
            if (!request.whole) {
                writeAll(STDERR_FILENO, "snipcut-excerpts: request " + request.number +
                                            " did not come as its count of words says\n");
            } else if (!request.words.empty()) {
                handle(request.words, directory);
            }
            if (writeAll(STDOUT_FILENO, "snipcut-excerpts ready " + request.number + "\n") != 0) {
                return 0;
            }
            continue;
        }
        if (!stillNamed(channel.path, channel.fd)) {
            writeAll(STDERR_FILENO, "snipcut-excerpts: " + channel.path +
                                        " was removed or replaced: its requests cannot be read\n");
            return 1;
        }
        if (!waitForChange(channel, parent)) {
            return endedBy != 0 ? 1 : 0;
        }
    }
}

// Takes the greeting's file under the server's own name; answers the descriptor, or -1 once
// the reason is said. The greeting is read again under the new name: a second build that
// wrote its own greeting over it meanwhile makes both servers give up, not share one file.
int takeGreeting(const std::string& path, const std::string& number, const std::string& own) {
    // Without blocking on a FIFO that might be there: only a plain file is a request file.
    int fd = openFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(fd);
        fd = -1;
        errno = EINVAL;
    }
    if (fd < 0) {
        failed({"open", path, errno});
        return -1;
    }
    bool holds = false;
    int err = holdsGreeting(fd, number, holds);
    if (err == 0 && holds) {
        if (rename(path.c_str(), own.c_str()) != 0) {
            err = errno;
            close(fd);
            failed({"rename", path, err});
            return -1;
        }
        err = holdsGreeting(fd, number, holds);
        if (err != 0 || !holds) {
            unlink(own.c_str());
        }
    }
    if (err != 0 || !holds) {
        close(fd);
        if (err != 0) {
            failed({"read", path, err});
        } else {
            writeAll(STDERR_FILENO,
                     "snipcut-excerpts: " + path + " holds no greeting numbered " + number + "\n");
        }
        return -1;
    }
    return fd;
}

} // namespace

int serveRequests(const std::string& path, const std::string& greeting, RequestHandler handle) {
    // An interrupt at the terminal is the client's to answer: TeX asks whether to go on, and
    // then writes again.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, nullptr);
    int wake[2];
    if (pipe(wake) != 0) {
        return failed({"pipe", path, errno});
    }
    for (int end : wake) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, O_NONBLOCK);
    }
    wakeFd = wake[1];
    struct sigaction note {};
    note.sa_handler = noteEnding;
    sigemptyset(&note.sa_mask);
    for (int signal : endingSignals) {
        sigaction(signal, &note, nullptr);
    }
    const std::string own = servingName(path, getpid());
    int fd = takeGreeting(path, greeting, own);
    if (fd < 0) {
        return 1;
    }
    Channel channel{own, fd, watchChanges(own), wake[0]};
    size_t base = own.rfind('/') + 1;
    int result = 1;
    if (writeAll(STDOUT_FILENO, "snipcut-excerpts serve 2\n" + own.substr(base) +
                                    "\nsnipcut-excerpts ready " + greeting + "\n") == 0) {
        result = serve(channel, handle, greeting);
    }
    if (stillNamed(own, fd)) {
        unlink(own.c_str());
    }
    close(fd);
    if (channel.watch >= 0) {
        close(channel.watch);
    }
    if (int signal = endedBy; signal != 0) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        (void)raise(signal);
    }
    return result;
}

int serveBatch(RequestHandler handle) {
    std::string text;
    if (int err = readRest(STDIN_FILENO, text)) {
        return failed({"read", "standard input", err});
    }
    for (size_t at = 0; at < text.size();) {
        Request request = readRequest(text, at);
        if (!request.complete) {
            writeAll(STDERR_FILENO,
                     "snipcut-excerpts: standard input ends in a request cut short\n");
            return 1;
        }
        if (!request.whole) {
            writeAll(STDERR_FILENO, "snipcut-excerpts: request " + request.number +
                                        " did not come as its count of words says\n");
        } else {
            handle(request.words, "");
        }
        if (writeAll(STDOUT_FILENO, "snipcut-excerpts ready " + request.number + "\n") != 0) {
            return 1;
        }
    }
    return 0;
}

void removeAbandoned(const std::string& path) {
    std::string directory = directoryPart(path);
    size_t dot = extensionAt(path);
    // What servingName makes of `path`, either side of the process number.
    const std::string stem = path.substr(directory.size(), dot - directory.size()) + ".";
    const std::string extension = path.substr(dot);
    DIR* entries = opendir(directory.empty() ? "." : directory.c_str());
    if (entries == nullptr) {
        return;
    }
    while (dirent* entry = readdir(entries)) {
        std::string_view found = entry->d_name;
        if (!found.starts_with(stem) || !found.ends_with(extension) ||
            found.size() <= stem.size() + extension.size()) {
            continue;
        }
        std::string_view digits =
            found.substr(stem.size(), found.size() - stem.size() - extension.size());
        pid_t pid = 0;
        auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        if (err == std::errc() && end == digits.data() + digits.size() && pid > 0 &&
            kill(pid, 0) != 0 && errno == ESRCH) {
            unlinkat(dirfd(entries), entry->d_name, 0);
        }
    }
    closedir(entries);
}

} // namespace snipcut
