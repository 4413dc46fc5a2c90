#include "excerpt.hpp"

#include "extract.hpp"
#include "linereader.hpp"
#include "sys.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snipcut {

namespace {

// Two anonymous files that every cut of the process reuses: extractSnippets writes to files.
struct Scratch {
    int code = -1;
    int lineno = -1;
};

int anonymousFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string path =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/snipcut-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd >= 0) {
        unlink(path.c_str());
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return fd;
}

bool rewind(int fd) {
    return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
}

std::string readAll(int fd) {
    std::string bytes;
    struct stat st {};
    if (fstat(fd, &st) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        return bytes;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

Excerpt cutExcerpt(const std::string& source, std::string_view start, std::string_view end) {
    static Scratch scratch;
    if (scratch.code < 0) {
        scratch.code = anonymousFile();
        scratch.lineno = anonymousFile();
    }
    if (scratch.code < 0 || scratch.lineno < 0 || !rewind(scratch.code) ||
        !rewind(scratch.lineno)) {
        return {"", describe({"open", "a temporary file", errno})};
    }
    int fd = openFile(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {"", describe({"open", source, errno})};
    }
    LineReader reader;
    reader.fd = fd;
    std::string startMarker = "// " + std::string(start);
    std::string endMarker = "// " + std::string(end);
    FileError failed =
        extractSnippets(reader, startMarker, endMarker, {scratch.code, "the excerpt"},
                        {scratch.lineno, "its count"});
    closeFile(fd);
    if (failed) {
        return {"", describe(failed)};
    }
    if (reader.error == tooLongError) {
        return {"", std::string(tooLongMessage)};
    }
    if (reader.error != 0) {
        return {"", describe({"read", source, reader.error})};
    }
    return {readAll(scratch.code), ""};
}

} // namespace snipcut
