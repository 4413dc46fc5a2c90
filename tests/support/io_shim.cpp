// Preloaded into the tool to make its system calls behave as slow, busy or broken systems do.
// IO_SHIM chooses how:
//   one        every read, write and writev moves at most one byte
//   random:S   they move a random number of bytes, from a generator seeded with S
//   eintr      every other open, read, write, writev, fsync and close fails with EINTR first
//              (close releases the descriptor all the same, as Linux does)
//   epipe      writes to descriptors above 2 meet a pipe without reader: SIGPIPE, then EPIPE
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

enum class Mode { none, one, random, eintr, epipe };

struct Setting {
    Mode mode = Mode::none;
    unsigned long long state = 0;
};

Setting& setting() {
    static Setting chosen = [] {
        Setting s;
        const char* text = getenv("IO_SHIM");
        if (text == nullptr) {
            return s;
        }
        if (strcmp(text, "one") == 0) {
            s.mode = Mode::one;
        } else if (strncmp(text, "random:", 7) == 0) {
            s.mode = Mode::random;
            s.state = strtoull(text + 7, nullptr, 10) * 2654435761u + 1;
        } else if (strcmp(text, "eintr") == 0) {
            s.mode = Mode::eintr;
        } else if (strcmp(text, "epipe") == 0) {
            s.mode = Mode::epipe;
        }
        return s;
    }();
    return chosen;
}

// How many of `size` bytes this call may move.
size_t allowed(size_t size) {
    Setting& s = setting();
    if (size == 0 || s.mode == Mode::none) {
        return size;
    }
    if (s.mode == Mode::one) {
        return 1;
    }
    if (s.mode == Mode::random) {
        s.state = s.state * 6364136223846793005ull + 1442695040888963407ull;
        return 1 + static_cast<size_t>((s.state >> 33) % size);
    }
    return size;
}

// In eintr mode, whether this call is one that fails first; each kind of call alternates.
bool interrupted(int& calls) {
    if (setting().mode != Mode::eintr) {
        return false;
    }
    if (calls++ % 2 == 0) {
        errno = EINTR;
        return true;
    }
    return false;
}

bool brokenPipe(int fd) {
    if (setting().mode != Mode::epipe || fd <= STDERR_FILENO) {
        return false;
    }
    raise(SIGPIPE);
    errno = EPIPE;
    return true;
}

template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int opens = 0, reads = 0, writes = 0, syncs = 0, closes = 0;

int openWith(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
    if (interrupted(opens)) {
        return -1;
    }
    if (dirfd == AT_FDCWD && strcmp(name, "openat") != 0 && strcmp(name, "openat64") != 0) {
        static auto plain = real<int (*)(const char*, int, ...)>("open");
        return plain(path, flags, mode);
    }
    static auto at = real<int (*)(int, const char*, int, ...)>("openat");
    return at(dirfd, path, flags, mode);
}

mode_t modeArgument(int flags, va_list args) {
    return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openWith("open", AT_FDCWD, path, flags, mode);
}

// The same call under its large-file name.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openWith("openat", dirfd, path, flags, mode);
}

ssize_t read(int fd, void* into, size_t size) {
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    if (interrupted(reads)) {
        return -1;
    }
    return next(fd, into, allowed(size));
}

ssize_t write(int fd, const void* bytes, size_t size) {
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (interrupted(writes) || brokenPipe(fd)) {
        return -1;
    }
    return next(fd, bytes, allowed(size));
}

ssize_t writev(int fd, const iovec* parts, int count) {
    static auto next = real<ssize_t (*)(int, const iovec*, int)>("writev");
    if (interrupted(writes) || brokenPipe(fd)) {
        return -1;
    }
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        total += parts[i].iov_len;
    }
    // A short writev stops anywhere, in the middle of a part too.
    size_t left = allowed(total);
    iovec cut[16];
    int used = 0;
    for (int i = 0; i < count && i < 16 && left > 0; ++i) {
        size_t take = parts[i].iov_len < left ? parts[i].iov_len : left;
        cut[used++] = {parts[i].iov_base, take};
        left -= take;
    }
    return next(fd, cut, used);
}

int fsync(int fd) {
    static auto next = real<int (*)(int)>("fsync");
    if (interrupted(syncs)) {
        return -1;
    }
    return next(fd);
}

int close(int fd) {
    static auto next = real<int (*)(int)>("close");
    int result = next(fd);
    if (result == 0 && interrupted(closes)) {
        return -1;
    }
    return result;
}

} // extern "C"
