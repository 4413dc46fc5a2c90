/*
 * Takes the steps of a replacement in order, where the first error skips the later ones and is
 * what the caller gets, under the path it passed in and not the temporary name.
 */
#include "mdfile.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snipcut {

FileError replaceFile(const std::string& path, std::string_view bytes) {
    // A link stays a link: what it points at is replaced.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        return {"open", path, errno};
    }
    std::string target = resolved;
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) {
        return {"open", path, errno};
    }
    size_t slash = target.rfind('/');
    // A rename is atomic only within one file system, hence the same directory: /d/a.md is written
    // as /d/.a.md.snipcut-md- and six characters that mkstemp fills in.
    std::string temporary =
        target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".snipcut-md-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return {"open", path, errno}; // the temporary file beside it
    }
    FileError failed{"write", path, writeAll(fd, bytes)};
    if (!failed) {
        // mkstemp creates the file for its owner alone, so other users would lose access without
        // this.
        failed = {"chmod", path, fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno};
    }
    if (!failed) {
        failed = {"sync", path, commit(fd)};
    }
    // Runs after a failure too, so the descriptor is not leaked.
    int closed = closeFile(fd);
    if (!failed) {
        failed = {"close", path, closed};
    }
    if (!failed) {
        failed = {"rename", path, std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno};
    }
    if (failed) {
        unlink(temporary.c_str());
    }
    return failed;
}

} // namespace snipcut
