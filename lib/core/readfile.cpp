#include "readfile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snipcut {

int readRest(int fd, std::string& bytes) {
    bytes.clear();
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : 0;
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

FileError readWhole(const std::string& path, std::string& bytes) {
    int fd = openFile(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {"open", path, errno};
    }
    // A string that grows as it is read holds its old bytes and twice as many at once.
    struct stat st {};
    bytes.clear();
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.reserve(static_cast<size_t>(st.st_size) + 1);
    }
    if (int err = readRest(fd, bytes)) {
        closeFile(fd);
        return {"read", path, err};
    }
    return {"close", path, closeFile(fd)};
}

} // namespace snipcut
