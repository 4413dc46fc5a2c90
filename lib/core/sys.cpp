#include "sys.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace snipcut {

namespace {

#if defined(__GLIBC__)
// The system's own text, or an empty one when it has none for this number.
std::string systemText(int err) {
    // Unlike strerror, this never invents "Unknown error N" and ignores the locale.
    const char* text = strerrordesc_np(err);
    return text != nullptr ? text : "";
}
#else
// strerror_r comes in two kinds: the XSI one answers 0 or an error number, the GNU one the text.
[[maybe_unused]] const char* answered(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* answered(const char* result, const char*) {
    return result;
}

std::string systemText(int err) {
    char text[256];
    const char* found = answered(strerror_r(err, text, sizeof text), text);
    if (found == nullptr || std::strncmp(found, "Unknown error", 13) == 0) {
        return "";
    }
    // Some libraries give every number they have no text for one text all the same
    // ("No error information"): the one they give a number that is surely no error.
    char none[256];
    const char* unknown = answered(strerror_r(100000, none, sizeof none), none);
    if (unknown != nullptr && std::strcmp(found, unknown) == 0) {
        return "";
    }
    return found;
}
#endif

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

// An acronym such as "RFS" keeps its capitals; an ordinary first word is lowered.
bool firstWordInCapitals(std::string_view text) {
    std::string_view word = text.substr(0, text.find(' '));
    int letters = 0;
    for (char c : word) {
        if (isLower(c)) {
            return false;
        }
        letters += isUpper(c) ? 1 : 0;
    }
    return letters >= 2;
}

} // namespace

std::string errorText(int err) {
    std::string reason = systemText(err);
    if (reason.empty()) {
        return "errno " + std::to_string(err);
    }
    if (!firstWordInCapitals(reason) && isUpper(reason[0])) {
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    }
    return reason;
}

std::string describe(const FileError& error) {
    std::string message = error.op;
    message += ' ';
    message += error.path;
    message += ": ";
    message += errorText(error.err);
    return message;
}

std::string directoryPart(std::string_view path) {
    return std::string(path.substr(0, path.rfind('/') + 1)); // npos + 1 is 0
}

int commit(int fd) {
#if defined(F_FULLFSYNC)
    if (fcntl(fd, F_FULLFSYNC) == 0) {
        return 0;
    }
    // Some file systems refuse the full flush; the ordinary one still counts.
#endif
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    // A pipe, a device or a file system without a commit: there is nothing to lose.
    if (result == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) {
        return 0;
    }
    return errno;
}

int openFile(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 || fd > STDERR_FILENO) {
        return fd; // the usual case costs nothing more
    }
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int err = errno;
    close(fd);
    errno = err;
    return moved;
}

void ignoreBrokenPipes() {
    static_cast<void>(signal(SIGPIPE, SIG_IGN)); // it cannot fail for a valid signal
}

int closeFile(int fd) {
    // After EINTR the descriptor is gone all the same; closing again could hit another file.
    if (close(fd) != 0 && errno != EINTR) {
        return errno;
    }
    return 0;
}

void fatal(std::string_view message) {
    tzset();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    int length =
        std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string_view newline = message.ends_with('\n') ? "" : "\n";
    std::string line(stamp, static_cast<size_t>(length));
    line += message;
    line += newline;
    writeAll(STDERR_FILENO, line);
    _exit(1);
}

} // namespace snipcut
