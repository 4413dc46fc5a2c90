/*
 * Expands command arguments into a list of Markdown paths and turns a path into one relative to
 * the working directory. Each directory argument goes to git's listing first, and the recursive
 * directory walk runs only when that listing fails. Both routes put their candidates through the
 * same check of what a path leads to, and the results then pass through one filter on resolved
 * paths, shared by all arguments. The relative naming stands apart and works on text alone where
 * it can.
 */
#include "mdfiles.hpp"

#include "spawn.hpp"
#include "sys.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace snipcut {

namespace {

std::string joined(const std::string& dir, const std::string& name) {
    std::string path = dir;
    path.append("/").append(name);
    return path;
}

// The size test comes first because stepping back from the end by more than the name's length
// would be undefined. Only the name's characters are lowered, so the extensions passed in must be
// lowercase.
bool isMarkdown(const std::string& name) {
    auto endsWith = [&name](std::string_view extension) {
        return name.size() >= extension.size() &&
               std::equal(
                   extension.begin(), extension.end(),
                   name.end() - static_cast<std::ptrdiff_t>(extension.size()),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return endsWith(".md") || endsWith(".markdown");
}

// A Markdown file of a directory: a regular file, through a link too; a FIFO would hold the
// run, and a link to nothing is told, not read.
void addFound(const std::string& path, std::vector<std::string>& found,
              std::vector<std::string>& skipped) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        struct stat link {};
        // The second look, at the entry itself, tells a link whose target cannot be reached from a
        // path that is simply gone, which is dropped without a word.
        if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            skipped.push_back(path);
        }
        return;
    }
    if (S_ISREG(st.st_mode)) {
        found.push_back(path);
    }
}

// The files git does not ignore under `dir`, tracked or not, relative to it; nothing when
// git cannot tell (no git, no work tree).
bool gitFiles(const std::string& dir, std::vector<std::string>& files) {
    std::string listed;
    // With -z the names come unquoted and end in NUL, so a newline or a quote in a name survives
    // the split below.
    if (!runProgram({"git", "-C", dir, "ls-files", "-z", "--cached", "--others",
                     "--exclude-standard", "--deduplicate"},
                    listed, true)) {
        return false;
    }
    for (size_t at = 0; at < listed.size();) {
        // For "a.md\0b.md\0" the ends are 4 and 9; the bound also covers a last name without its
        // NUL.
        size_t end = std::min(listed.find('\0', at), listed.size());
        files.push_back(listed.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

// Every Markdown file under `dir`, .git directories left out, sorted.
void walk(const std::string& dir, std::vector<std::string>& found,
          std::vector<std::string>& problems, std::vector<std::string>& skipped) {
    DIR* entries = opendir(dir.c_str());
    if (entries == nullptr) {
        problems.push_back(describe({"read", dir, errno}));
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != ".git") {
            names.push_back(name);
        }
    }
    closedir(entries);
    // The directory is already closed here, so recursion holds no descriptor per level. Sorting
    // makes the order independent of readdir's.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = joined(dir, name);
        struct stat st {};
        // Not following links keeps a link to a parent directory from recursing forever.
        if (lstat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            walk(path, found, problems, skipped);
        } else if (isMarkdown(name)) {
            addFound(path, found, skipped);
        }
    }
}

// The Markdown files that git lists under `dir`, sorted; false when git cannot tell.
bool gitMarkdown(const std::string& dir, std::vector<std::string>& found,
                 std::vector<std::string>& skipped) {
    std::vector<std::string> listed;
    if (!gitFiles(dir, listed)) {
        return false;
    }
    // Whole relative paths are compared, so "a.md" precedes "a/x.md"; the walk, which sorts names
    // level by level, gives the reverse.
    std::sort(listed.begin(), listed.end());
    for (const std::string& name : listed) {
        struct stat file {};
        // A tracked file removed from the work tree is listed too.
        if (isMarkdown(name) && lstat(joined(dir, name).c_str(), &file) == 0) {
            addFound(joined(dir, name), found, skipped);
        }
    }
    return true;
}

} // namespace

std::vector<std::string> markdownFiles(const std::vector<std::string>& args,
                                       std::vector<std::string>& problems,
                                       std::vector<std::string>& skipped) {
    std::vector<std::string> files;
    std::set<std::string> seen;
    auto add = [&](const std::string& path) {
        char resolved[PATH_MAX];
        // A path that does not resolve is its own key, so a missing file still reaches the caller,
        // once. The first spelling given is the one kept.
        std::string key = realpath(path.c_str(), resolved) != nullptr ? resolved : path;
        if (seen.insert(key).second) {
            files.push_back(path);
        }
    };
    for (const std::string& arg : args) {
        struct stat st {};
        if (arg == "-" || stat(arg.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            add(arg); // a file, or what reading it will report
            continue;
        }
        // "docs/" becomes "docs", so joining yields "docs/a.md" without a doubled slash; "/" must
        // stay, or the name would be empty.
        std::string dir =
            arg.size() > 1 && arg.ends_with('/') ? arg.substr(0, arg.size() - 1) : arg;
        std::vector<std::string> found;
        if (!gitMarkdown(dir, found, skipped)) {
            walk(dir, found, problems, skipped);
        }
        for (const std::string& path : found) {
            add(path);
        }
    }
    return files;
}

std::string nameFromHere(const std::string& file) {
    std::vector<std::string_view> parts;
    bool lexical = !file.starts_with('/');
    for (size_t at = 0; lexical && at <= file.size();) {
        size_t slash = std::min(file.find('/', at), file.size());
        std::string_view part(file.data() + at, slash - at);
        // A ".." ends the textual attempt, since dropping the part before it would be wrong where
        // that part is a link. Otherwise "./docs//a.md" gives "docs/a.md" without touching the
        // disk.
        lexical = part != "..";
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    if (lexical) {
        std::string name;
        for (std::string_view part : parts) {
            name.append(name.empty() ? "" : "/").append(part);
        }
        return name;
    }
    // Absolute or with "..": where the directory really is, against the working directory's.
    size_t slash = file.rfind('/');
    // Only the directory is resolved, so a file that is itself a link keeps its own name.
    std::string dir = slash == 0 ? "/" : file.substr(0, slash);
    char here[PATH_MAX];
    char there[PATH_MAX];
    if (realpath(".", here) == nullptr || realpath(dir.c_str(), there) == nullptr) {
        return "";
    }
    // The closing slash keeps a sibling out: from /work/doc, "../docs/a.md" becomes
    // /work/docs/a.md, which does not start with "/work/doc/".
    std::string root = std::string(here) == "/" ? "/" : std::string(here) + "/";
    std::string full =
        std::string(there) + (std::string_view(there) == "/" ? "" : "/") + file.substr(slash + 1);
    return full.starts_with(root) ? full.substr(root.size()) : "";
}

} // namespace snipcut
