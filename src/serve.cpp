#include "serve.hpp"

#include "sys.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace snipcut {

namespace {

constexpr std::string_view readyLine = "snipcut-excerpts ready\n";
constexpr int checkEveryMs = 1000; // how often an idle server looks for its parent
// A hangup or a termination ends the server only once its FIFO is gone: a FIFO without a
// reader would hold TeX's next open of it for ever, where a missing one makes TeX write a file
// and find the server gone. They are held back, and looked for at least once a second.
constexpr int endingSignals[] = {SIGHUP, SIGTERM};

int failed(const FileError& error) {
    writeAll(STDERR_FILENO, "snipcut-excerpts: " + describe(error) + "\n");
    return 1;
}

// Runs the requests that `pending` completes, and keeps what is left of it. Answers false once
// the client asked to stop or cannot be told any more.
bool answerComplete(std::string& pending, std::vector<std::string>& words, Answer answer,
                    const std::string& directory) {
    size_t start = 0;
    bool going = true;
    for (size_t end; going && (end = pending.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string_view line(pending.data() + start, end - start);
        if (!line.empty()) {
            words.emplace_back(line);
            continue;
        }
        bool one = words.size() == 1;
        if (one && words[0] == "quit") {
            going = false;
        } else {
            if (!one || words[0] != "hello") {
                answer(words, directory);
            }
            going = writeAll(STDOUT_FILENO, readyLine) == 0;
        }
        words.clear();
    }
    pending.erase(0, start);
    return going;
}

// Makes the FIFO, where a FIFO or a file left there goes first (a client that found its server
// gone wrote one), and opens it: answers the descriptor, or -1 once the reason is said.
int openFifo(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 &&
        (S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode))) {
        unlink(path.c_str());
    }
    if (mkfifo(path.c_str(), 0600) != 0) {
        failed({"mkfifo", path, errno});
        return -1;
    }
    // Read and write: the FIFO always has a reader, so that the client's open never waits, and
    // a writer, so that a client's close is no end of the input.
    int fd = openFile(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        unlink(path.c_str());
        failed({"open", path, err});
    }
    return fd;
}

// The directory of `path`, ending in "/", or "" for the working one.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether one of the ending signals came while they were held back.
bool ended() {
    sigset_t pending;
    sigpending(&pending);
    return std::any_of(std::begin(endingSignals), std::end(endingSignals),
                       [&](int signal) { return sigismember(&pending, signal) == 1; });
}

// Serves what comes on `fd` until the end; answers the exit status.
int serve(int fd, const std::string& path, Answer answer, int firstWaitMs) {
    const pid_t parent = getppid();
    const std::string directory = directoryOf(path);
    std::string pending;
    std::vector<std::string> words;
    bool asked = false;
    int waited = 0;
    char buffer[65536];
    while (!ended()) {
        pollfd wanted{fd, POLLIN, 0};
        int timeout = asked ? checkEveryMs : std::min(checkEveryMs, firstWaitMs - waited);
        int ready = poll(&wanted, 1, timeout);
        if (ready == 0) {
            waited += timeout;
            if (getppid() != parent) {
                return 0;
            }
            if (!asked && waited >= firstWaitMs) {
                writeAll(STDERR_FILENO, "snipcut-excerpts: no request came to " + path + "\n");
                return 1;
            }
            continue;
        }
        ssize_t got = ready < 0 ? -1 : read(fd, buffer, sizeof buffer);
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            return failed({ready < 0 ? "poll" : "read", path, errno});
        }
        if (got > 0) {
            asked = true;
            pending.append(buffer, static_cast<size_t>(got));
            if (!answerComplete(pending, words, answer, directory)) {
                return 0;
            }
        }
    }
    return 1;
}

} // namespace

int serveRequests(const std::string& path, Answer answer, int firstWaitMs) {
    // An interrupt at the terminal is the client's to answer: TeX asks whether to go on, and
    // then writes to the FIFO again.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, nullptr);
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : endingSignals) {
        sigaddset(&ending, signal);
    }
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    int fd = openFifo(path);
    int result = 1;
    if (fd >= 0) {
        if (writeAll(STDOUT_FILENO, "snipcut-excerpts serve 1\n") == 0) {
            result = serve(fd, path, answer, firstWaitMs);
        }
        close(fd);
        unlink(path.c_str());
    }
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    return result;
}

} // namespace snipcut
