// What a plugin has of the system: memory, and nothing else. The cut reads and writes only
// memory here, so the calls it or the C library could make on files fail as on a closed one
// (and no WASI function is imported for them); running out of memory traps, since there are
// no exceptions and nowhere to print.
#include <cerrno>
#include <cstdlib>
#include <new>
#include <sys/uio.h>
#include <unistd.h>

extern "C" {

ssize_t read(int, void*, size_t) {
    errno = EBADF;
    return -1;
}

ssize_t write(int, const void*, size_t) {
    errno = EBADF;
    return -1;
}

ssize_t writev(int, const struct iovec*, int) {
    errno = EBADF;
    return -1;
}

off_t lseek(int, off_t, int) {
    errno = EBADF;
    return -1;
}

off_t __lseek(int, off_t, int) { // NOLINT(bugprone-reserved-identifier): the C library's
    errno = EBADF;
    return -1;
}

int close(int) {
    errno = EBADF;
    return -1;
}
}

void* operator new(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        __builtin_trap();
    }
    return memory;
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
