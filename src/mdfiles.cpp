/*
 * Turns the arguments into the list of files to work on. A directory is put to git first and
 * walked only when git gives no answer; both ways sort the names, so the order does not hang on
 * how the file system lists them. Every path then passes one filter on its resolved form, which
 * drops repeats among overlapping arguments and keeps the first spelling.
 */
#include "mdfiles.hpp"

#include "spawn.hpp"
#include "sys.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace snipcut {

namespace {

std::string joined(const std::string& dir, const std::string& name) {
    std::string path = dir;
    path.append("/").append(name);
    return path;
}

bool isMarkdown(const std::string& name) {
    return name.ends_with(".md") || name.ends_with(".markdown");
}

// The files git does not ignore under `dir`, tracked or not, relative to it; nothing when
// git cannot tell (no git, no work tree).
bool gitFiles(const std::string& dir, std::vector<std::string>& files) {
    std::string listed;
    // With -z each name ends in a zero byte and is not quoted, so names with line feeds or
    // non-ASCII letters arrive intact.
    if (!runProgram({"git", "-C", dir, "ls-files", "-z", "--cached", "--others",
                     "--exclude-standard", "--deduplicate"},
                    listed, true)) {
        return false;
    }
    for (size_t at = 0; at < listed.size();) {
        // find answers npos when no zero byte is left, which min turns into the end of the list.
        // "a.md\0b.md\0" is cut at 0 and 5, and the loop ends at 10.
        size_t end = std::min(listed.find('\0', at), listed.size());
        files.push_back(listed.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

// Every Markdown file under `dir`, .git directories left out, sorted.
void walk(const std::string& dir, std::vector<std::string>& found,
          std::vector<std::string>& problems) {
    DIR* entries = opendir(dir.c_str());
    if (entries == nullptr) {
        problems.push_back(describe({"read", dir, errno}));
        return;
    }
    // The names are gathered and the directory closed before going deeper, so the recursion holds
    // one directory open at a time.
    std::vector<std::string> names;
    while (dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != ".git") {
            names.push_back(name);
        }
    }
    closedir(entries);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = joined(dir, name);
        struct stat st {};
        // lstat does not follow links, so a link to a directory is not entered and cannot lead the
        // walk in circles.
        if (lstat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            walk(path, found, problems);
        } else if (isMarkdown(name)) {
            found.push_back(path);
        }
    }
}

} // namespace

std::vector<std::string> markdownFiles(const std::vector<std::string>& args,
                                       std::vector<std::string>& problems) {
    std::vector<std::string> files;
    std::set<std::string> seen;
    auto add = [&](const std::string& path) {
        char resolved[PATH_MAX];
        // "a.md" and "./a.md" resolve to one key. A path that cannot be resolved, such as a
        // missing file, is its own key.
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
        // "docs/" becomes "docs", so that joined does not give "docs//a.md"; "/" stays, as cutting
        // it would leave no path.
        std::string dir =
            arg.size() > 1 && arg.ends_with('/') ? arg.substr(0, arg.size() - 1) : arg;
        std::vector<std::string> listed;
        // An empty list is an answer too: the directory is then not walked, which would bring in
        // ignored files.
        if (gitFiles(dir, listed)) {
            std::sort(listed.begin(), listed.end());
            for (const std::string& name : listed) {
                struct stat file {};
                // A tracked file removed from the work tree is listed too.
                if (isMarkdown(name) && stat(joined(dir, name).c_str(), &file) == 0) {
                    add(joined(dir, name));
                }
            }
            continue;
        }
        std::vector<std::string> found;
        walk(dir, found, problems);
        for (const std::string& path : found) {
            add(path);
        }
    }
    return files;
}

} // namespace snipcut
