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

ssize_t read(int /*fd*/, void* /*into*/, size_t /*size*/) {
    errno = EBADF;
    return -1;
}

ssize_t write(int /*fd*/, const void* /*bytes*/, size_t /*size*/) {
    errno = EBADF;
    return -1;
}

ssize_t writev(int /*fd*/, const struct iovec* /*parts*/, int /*count*/) {
    errno = EBADF;
    return -1;
}

off_t lseek(int /*fd*/, off_t /*offset*/, int /*whence*/) {
    errno = EBADF;
    return -1;
}

// The C library's own name for lseek, which its streams call.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
off_t __lseek(int /*fd*/, off_t /*offset*/, int /*whence*/) {
    errno = EBADF;
    return -1;
}

int close(int /*fd*/) {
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

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
