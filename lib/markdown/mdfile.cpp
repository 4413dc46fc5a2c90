#include "mdfile.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/xattr.h>
#endif

namespace snipcut {

namespace {

// Gives the new file the target's owner, group and mode: owner first, since a change of
// owner can clear the set-user-ID bit.
FileError keepOwnership(int fd, const struct stat& target, const std::string& path) {
    struct stat made {};
    if (fstat(fd, &made) != 0) {
        return {"stat", path, errno};
    }
    if ((made.st_uid != target.st_uid || made.st_gid != target.st_gid) &&
        fchown(fd, target.st_uid, target.st_gid) != 0) {
        return {"keep the owner and group of", path, errno};
    }
    return {"chmod", path, fchmod(fd, target.st_mode & 07777) == 0 ? 0 : errno};
}

// A file's access control list grants what its mode cannot, and its mode's group bits are the
// list's mask: a new file without the list would give its owning group what the mask allows,
// and its named users nothing. The list goes along where the system keeps it as an attribute;
// a file without one gets none, though the new file inherits its directory's default list.
FileError keepAccessList([[maybe_unused]] int fd, [[maybe_unused]] const std::string& target,
                         [[maybe_unused]] const std::string& path) {
#if defined(__linux__)
    constexpr const char* name = "system.posix_acl_access";
    std::string list;
    ssize_t size = getxattr(target.c_str(), name, nullptr, 0);
    if (size > 0) {
        list.resize(static_cast<size_t>(size));
        size = getxattr(target.c_str(), name, list.data(), list.size());
    }
    if (size < 0 && errno == ENODATA) {
        bool gone = fremovexattr(fd, name) == 0 || errno == ENODATA || errno == ENOTSUP;
        return {"drop the directory's default access control list from the new file of", path,
                gone ? 0 : errno};
    }
    if (size < 0) {
        return {"read the access control list of", path, errno == ENOTSUP ? 0 : errno};
    }
    if (size > 0 && fsetxattr(fd, name, list.data(), static_cast<size_t>(size), 0) != 0) {
        return {"keep the access control list of", path, errno};
    }
#endif
    return {};
}

} // namespace

FileError prepareReplacement(const std::string& path, std::string_view bytes, Replacement& out) {
    out = {path, "", ""};
    // A link stays a link: what it points at is replaced.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        return {"open", path, errno};
    }
    out.target = resolved;
    struct stat st {};
    if (stat(out.target.c_str(), &st) != 0) {
        return {"open", path, errno};
    }
    out.links = static_cast<unsigned long>(st.st_nlink);
    size_t slash = out.target.rfind('/');
    std::string temporary =
        directoryPart(out.target) + "." + out.target.substr(slash + 1) + ".snipcut-md-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return {"create a new file beside", path, errno};
    }
    out.temporary = temporary;
    FileError failed{"write", path, writeAll(fd, bytes)};
    // The list first: setting or removing it sets the mode's group bits, which the mode then
    // gives as the target has them.
    if (!failed) {
        failed = keepAccessList(fd, out.target, path);
    }
    if (!failed) {
        failed = keepOwnership(fd, st, path);
    }
    if (!failed) {
        failed = {"sync", path, commit(fd)};
    }
    int closed = closeFile(fd);
    if (!failed) {
        failed = {"close", path, closed};
    }
    if (failed) {
        discard(out);
    }
    return failed;
}

bool stillHolds(const Replacement& replacement, std::string_view held, FileError& error) {
    int fd = openFile(replacement.target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = {"open", replacement.path, errno};
        return false;
    }
    char chunk[65536];
    size_t at = 0;
    bool same = true;
    for (ssize_t got = 1; same && got != 0;) {
        got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = {"read", replacement.path, errno};
            same = false;
            break;
        }
        auto size = static_cast<size_t>(got);
        same = held.substr(std::min(at, held.size())).starts_with(std::string_view(chunk, size));
        at += size;
    }
    closeFile(fd);
    return same && at == held.size();
}

FileError putInPlace(Replacement& replacement) {
    if (std::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) {
        return {"rename", replacement.path, errno};
    }
    replacement.temporary.clear();
    return {};
}

FileError commitDirectory(const Replacement& replacement) {
    std::string dir = directoryPart(replacement.target);
    int fd = openFile(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return {"sync the directory of", replacement.path, errno};
    }
    FileError failed{"sync the directory of", replacement.path, commit(fd)};
    closeFile(fd);
    return failed;
}

void discard(Replacement& replacement) {
    if (!replacement.temporary.empty()) {
        unlink(replacement.temporary.c_str());
        replacement.temporary.clear();
    }
}

} // namespace snipcut
