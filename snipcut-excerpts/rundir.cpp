/*
 * Writes runs to disk and clears out old ones, with the index file `excerpts` as the mark that
 * joins the two halves. writeRun removes that mark before it touches the other files and writes it
 * again last; tidyRuns takes a directory for a run only when isRun recognises the start of its
 * index. keptRuns reads the names that tidyRuns can take as `keep`. writeRun stops at its first
 * failure, while tidyRuns collects messages and goes on with the next directory.
 */
#include "rundir.hpp"

#include "readfile.hpp"
#include "report.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snipcut {

namespace {

// These must match what writeRun writes: a file missing from this list would stay behind and keep
// its directory from being removed. The index is last, so that a tidy interrupted midway leaves
// the mark by which the next one finds the run.
constexpr const char* runFiles[] = {"code.snippet", "code.lineno", "numbered", "excerpts"};

// Makes `dir` and its missing parents.
FileError makeDirectories(const std::string& dir) {
    // The search starts at 1 so that the leading slash of an absolute path is not taken for a
    // parent: "/a/b" makes "/a" here and "/a/b" after the loop. EEXIST counts as done, also when
    // another process made the directory first.
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
        std::string parent = dir.substr(0, at);
        if (mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST) {
            return {"mkdir", dir, errno};
        }
    }
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        return {"mkdir", dir, errno};
    }
    return {};
}

FileError writeFileIn(const std::string& dir, const char* name, std::string_view bytes,
                      std::string& path) {
    // Set before the open, so that the caller's `path` names this file whichever step fails.
    path = dir + "/" + name;
    int fd = openFile(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return {"open", path, errno};
    }
    int err = writeAll(fd, bytes);
    int closed = closeFile(fd);
    // The file is closed even after a failed write, and the write's error wins as the earlier one.
    // On success the operation and path are filled in all the same; only the error number 0 tells
    // it from a failure.
    return {err != 0 ? "write" : "close", path, err != 0 ? err : closed};
}

// Whether the directory open as `fd` holds an index that writeRun made.
bool isRun(int fd) {
    int index = openat(fd, "excerpts", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (index < 0) {
        return false;
    }
    // Runs of every version of the index, older ones too.
    constexpr std::string_view format = "snipcut-excerpts ";
    // Room for the format name, one digit and the line feed, so a shorter file fails the size
    // check below and a number of two digits fails the line feed check.
    char head[format.size() + 2];
    ssize_t got = read(index, head, sizeof head);
    close(index);
    std::string_view read(head, got > 0 ? static_cast<size_t>(got) : 0);
    // The digit range has to grow along with the number in indexHead, or the tidy would pass over
    // the newest runs.
    return read.size() == sizeof head && read.starts_with(format) && read[format.size()] >= '1' &&
           read[format.size()] <= '3' && read.back() == '\n';
}

// Removes the files of the run `name` in the directory open as `rootFd`, if it is one:
// answers whether it was.
bool emptyRun(int rootFd, const std::string& root, const std::string& name,
              std::vector<std::string>& problems) {
    int fd = openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false; // a file, a link, or what cannot be opened: not a run of ours
    }
    bool run = isRun(fd);
    for (const char* file : runFiles) {
        if (run && unlinkat(fd, file, 0) != 0 && errno != ENOENT) {
            std::string path = root;
            path.append("/").append(name).append("/").append(file);
            problems.push_back(describe({"remove", path, errno}));
        }
    }
    close(fd);
    // Still true when a file could not be removed: that problem is already noted, and the
    // directory then simply stays because it is not empty.
    return run;
}

} // namespace

// A failed cut is written like any other, its index then holding just the error.
FileError writeRun(const std::string& dir, const Run& run, std::string& path) {
    const Excerpts& cut = run.cut;
    path = dir;
    if (FileError failed = makeDirectories(dir)) {
        return failed;
    }
    path = dir + "/excerpts";
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return {"remove", path, errno};
    }
    if (FileError failed = writeFileIn(dir, "code.snippet", cut.text, path)) {
        return failed;
    }
    if (FileError failed = writeFileIn(dir, "code.lineno", cut.lineno, path)) {
        return failed;
    }
    if (FileError failed = writeFileIn(dir, "numbered", numberedText(cut), path)) {
        return failed;
    }
    return writeFileIn(dir, "excerpts", indexText(run), path);
}

std::vector<std::string> tidyRuns(const std::string& root, const std::vector<std::string>& keep) {
    std::vector<std::string> problems;
    struct stat st {};
    // Gives a link its own message; O_NOFOLLOW on the open below still refuses one put there after
    // this check.
    if (lstat(root.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        problems.push_back(root + " is a symbolic link, which the tidy does not follow");
        return problems;
    }
    int rootFd = openFile(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rootFd < 0) {
        // A root that does not exist has nothing to tidy and is no problem.
        if (errno != ENOENT) {
            problems.push_back(describe({"open", root, errno}));
        }
        return problems;
    }
    DIR* entries = fdopendir(rootFd);
    if (entries == nullptr) {
        problems.push_back(describe({"open", root, errno}));
        // Closed by hand only here: once fdopendir succeeds, the descriptor belongs to `entries`
        // and closedir closes it. That is why closedir comes after the last use of rootFd.
        close(rootFd);
        return problems;
    }
    std::vector<std::string> gone;
    while (dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        // A name ending in "-" keeps every run whose name begins with it.
        auto kept = [&name](const std::string& entry) {
            // An entry "fig-" keeps "fig-1" and "fig-2", while "fig" keeps only "fig" itself.
            return entry == name || (entry.ends_with('-') && name.starts_with(entry));
        };
        if (name == "." || name == ".." || std::any_of(keep.begin(), keep.end(), kept)) {
            continue;
        }
        if (emptyRun(rootFd, root, name, problems)) {
            gone.push_back(name);
        }
    }
    // Removed after the listing, so that removing never disturbs it; a directory that holds
    // something else stays.
    for (const std::string& name : gone) {
        // Systems report a directory that is not empty as either ENOTEMPTY or EEXIST, so both are
        // passed over.
        if (unlinkat(rootFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOTEMPTY &&
            errno != EEXIST) {
            std::string path = root;
            path.append("/").append(name);
            problems.push_back(describe({"remove", path, errno}));
        }
    }
    closedir(entries);
    return problems;
}

std::vector<std::string> keptRuns(const std::string& root) {
    std::vector<std::string> names;
    std::string text;
    if (readWhole(root + ".keep", text)) {
        return names;
    }
    for (size_t at = 0; at < text.size();) {
        // The minimum turns npos into the end of the text, so a last line without a line feed
        // counts too. "a\n\nb" gives "a" and "b", the empty line being skipped.
        size_t feed = std::min(text.find('\n', at), text.size());
        if (feed > at) {
            names.push_back(text.substr(at, feed - at));
        }
        at = feed + 1;
    }
    return names;
}

} // namespace snipcut
