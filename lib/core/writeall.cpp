#include "writeall.hpp"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace snipcut {

int writeAll(int fd, std::string_view bytes) {
    return writeAll(fd, {bytes});
}

int writeAll(int fd, std::initializer_list<std::string_view> parts) {
    iovec vectors[4];
    int count = 0;
    for (std::string_view part : parts) {
        if (!part.empty() && count < 4) {
            vectors[count++] = {const_cast<char*>(part.data()), part.size()};
        }
    }
    iovec* next = vectors;
    while (count > 0) {
        // A single part goes out with write(), which costs the kernel less than writev().
        ssize_t n = count == 1 ? write(fd, next->iov_base, next->iov_len) : writev(fd, next, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // Drop what went out: whole parts, then the front of a part cut short.
        auto written = static_cast<size_t>(n);
        while (count > 0 && written >= next->iov_len) {
            written -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + written;
            next->iov_len -= written;
        }
    }
    return 0;
}

} // namespace snipcut
