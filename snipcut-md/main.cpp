// snipcut-md: keeps the excerpt blocks of Markdown files current, or checks that they are.
#include "mdfile.hpp"
#include "mdfiles.hpp"
#include "mdupdate.hpp"
#include "options.hpp"
#include "sys.hpp"
#include "udiff.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace snipcut;

namespace {

constexpr std::string_view usageHead =
    "Usage: snipcut-md [--check] [--strict] [--] FILE|DIRECTORY|-...\n"
    "Fills each fenced code block of the Markdown FILEs that the line before it names,\n"
    "[//]: # (snipcut SOURCE START END), or whose info string holds\n"
    "snipcut=\"SOURCE START END\", with the excerpt snipcut cuts for it (SOURCE relative to\n"
    "the file's directory). Files already current are not written. A DIRECTORY stands for\n"
    "its *.md and *.markdown files (not in .git, nor what git ignores); - reads standard\n"
    "input and writes the result to standard output.\n"
    "\n";
constexpr std::string_view usageTail =
    "\n"
    "Exit status: 0 current (or brought up to date), 1 out of date (--check), 2 an error.\n";

struct Arguments {
    bool check = false;
    bool strict = false;
    std::vector<std::string> files;
    int exit = -1; // set when parsing already decided the run: help, version, usage error
};

void say(int fd, std::string_view text) {
    writeAll(fd, text);
}

int usageError(const std::string& message) {
    say(STDERR_FILENO, "snipcut-md: " + message + "\nTry 'snipcut-md --help'.\n");
    return 2;
}

Arguments parseArguments(int argc, char** argv) {
    Arguments args;
    bool help = false;
    bool version = false;
    const LongOption table[] = {
        {"--check", "",
         "change nothing; name each block that is out of date, print the diff\n"
         "that mends them (for git apply or patch -p1), and exit 1",
         &args.check},
        {"--strict", "", "an excerpt whose end marker never comes is an error, not a warning",
         &args.strict},
        {"--help", "", "show this help", &help},
        {"--version", "", "show the version", &version},
    };
    LongParse parse =
        parseLongOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), table);
    if (!parse.error.empty()) {
        args.exit = usageError(parse.error);
    } else if (help || version) {
        std::string text =
            help ? std::string(usageHead) + longOptionsHelp(table, 13) + std::string(usageTail)
                 : "snipcut-md " SNIPCUT_VERSION "\n";
        args.exit = 0;
        if (int err = writeAll(STDOUT_FILENO, text)) {
            say(STDERR_FILENO, "snipcut-md: " + describe({"write", "standard output", err}) + "\n");
            args.exit = 2;
        }
    } else if (parse.words.empty()) {
        args.exit = usageError("no file given");
    }
    args.files = std::move(parse.words);
    return args;
}

// Relative sources are found from the document's directory: for a link, its target's.
std::string directoryOf(const std::string& file) {
    struct stat st {};
    char resolved[PATH_MAX];
    bool link = lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
                realpath(file.c_str(), resolved) != nullptr;
    std::string path = link ? resolved : file;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
}

struct Pending {
    std::string file;
    std::string read; // what the file held
    std::string text; // what it is to hold
};

// Brings one file up to date in `pending`, or checks it; answers false when it cannot be.
bool updateFile(const std::string& file, const Arguments& args, std::vector<Pending>& pending,
                bool& stale) {
    std::string text;
    // "-" is standard input, whose relative sources are found from the working directory.
    bool standard = file == "-";
    struct stat st {};
    // A FIFO or a device would hold the run, and cannot be replaced as a file is.
    if (!standard && stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        say(STDERR_FILENO, "snipcut-md: " + file + " is not a regular file\n");
        return false;
    }
    // The call that failed, as every program tells it: "open" for a file that is missing.
    if (FileError failed = standard ? FileError{"read", file, readRest(STDIN_FILENO, text)}
                                    : readWhole(file, text)) {
        say(STDERR_FILENO, "snipcut-md: " + describe(failed) + "\n");
        return false;
    }
    Updated updated = updateDocument(text, standard ? "" : directoryOf(file), args.strict);
    for (const BlockError& warning : updated.warnings) {
        say(STDERR_FILENO,
            file + ":" + std::to_string(warning.line) + ": warning: " + warning.message + "\n");
    }
    for (const BlockError& error : updated.errors) {
        say(STDERR_FILENO, file + ":" + std::to_string(error.line) + ": " + error.message + "\n");
    }
    if (!updated.errors.empty()) {
        return false;
    }
    if (args.check) {
        // What is stale on standard error, the diff that mends it on standard output.
        for (const StaleBlock& block : updated.stale) {
            say(STDERR_FILENO, file + ":" + std::to_string(block.line) + ": " +
                                   updated.named[block.what] + " is out of date\n");
        }
        if (!updated.stale.empty()) {
            stale = true;
            // Named as patch -p1 and git apply find it from here; standard input as "-".
            std::string name = standard ? file : nameFromHere(file);
            if (name.empty()) {
                say(STDERR_FILENO, "snipcut-md: " + file +
                                       " lies outside the working directory: no diff of it "
                                       "is printed, which patch -p1 would apply here\n");
                return true;
            }
            auto write = [](std::string_view hunk) { return writeAll(STDOUT_FILENO, hunk); };
            if (int err = unifiedDiff(name, text, updated.text, updated.regions, write)) {
                say(STDERR_FILENO,
                    "snipcut-md: " + describe({"write", "standard output", err}) + "\n");
                return false;
            }
        }
    } else if (updated.rewritten) {
        pending.push_back({file, std::move(text), std::move(updated.text)});
    } else if (standard) {
        pending.push_back({file, "", std::move(text)});
    }
    return true;
}

// The signals that end a run by default; held back while new files stand beside the
// documents, so that none is left behind.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ}) {
        sigaddset(&set, signal);
    }
    return set;
}

// Writes every new document beside its file and checks that none of the files has changed
// since it was read; answers what went wrong, or nothing.
std::string prepareAll(const std::vector<Pending>& pending, std::vector<Replacement>& made) {
    for (size_t i = 0; i < pending.size(); ++i) {
        if (FileError error = prepareReplacement(pending[i].file, pending[i].text, made[i])) {
            return describe(error);
        }
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        FileError error;
        if (!stillHolds(made[i], pending[i].read, error)) {
            return error ? describe(error)
                         : pending[i].file + " changed since it was read: run again";
        }
    }
    return "";
}

// Puts every new document in place; when one rename fails, the files already replaced get
// their old bytes back.
std::string placeAll(const std::vector<Pending>& pending, std::vector<Replacement>& made) {
    std::string problem;
    size_t placed = 0;
    for (; placed < made.size(); ++placed) {
        if (FileError error = putInPlace(made[placed])) {
            problem = describe(error);
            break;
        }
    }
    for (size_t i = 0; i < placed && !problem.empty(); ++i) {
        Replacement back;
        FileError error = prepareReplacement(pending[i].file, pending[i].read, back);
        if (!error) {
            error = putInPlace(back);
        }
        if (error) {
            discard(back);
            problem += "; " + pending[i].file + " holds its new text: " + describe(error);
        }
    }
    return problem;
}

// Commits each directory that a rename changed, once.
std::string commitDirectories(const std::vector<Replacement>& made) {
    std::vector<std::string> done;
    for (const Replacement& replacement : made) {
        std::string dir = replacement.target.substr(0, replacement.target.rfind('/'));
        if (std::find(done.begin(), done.end(), dir) != done.end()) {
            continue;
        }
        if (FileError error = commitDirectory(replacement)) {
            return describe(error);
        }
        done.push_back(dir);
    }
    return "";
}

// Replaces the documents all together or not at all. Answers false after saying why not.
bool replaceAll(const std::vector<Pending>& pending) {
    std::vector<Replacement> made(pending.size());
    std::string problem = prepareAll(pending, made);
    if (problem.empty()) {
        problem = placeAll(pending, made);
    }
    for (Replacement& replacement : made) {
        discard(replacement);
    }
    if (problem.empty()) {
        problem = commitDirectories(made);
    }
    if (!problem.empty()) {
        say(STDERR_FILENO, "snipcut-md: " + problem + "\n");
        return false;
    }
    // A new file takes one name of the old one's: the others go on naming the old text.
    for (const Replacement& replacement : made) {
        if (replacement.links > 1) {
            unsigned long others = replacement.links - 1;
            say(STDERR_FILENO, "snipcut-md: warning: " + replacement.path + " had " +
                                   std::to_string(others) +
                                   (others > 1 ? " other hard links: those names keep"
                                               : " other hard link: that name keeps") +
                                   " the old text\n");
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ignoreBrokenPipes();
    Arguments args = parseArguments(argc, argv);
    if (args.exit >= 0) {
        return args.exit;
    }

    std::vector<std::string> problems;
    std::vector<std::string> skipped;
    std::vector<std::string> files = markdownFiles(args.files, problems, skipped);
    bool failed = !problems.empty();
    for (const std::string& problem : problems) {
        say(STDERR_FILENO, "snipcut-md: " + problem + "\n");
    }
    for (const std::string& link : skipped) {
        say(STDERR_FILENO, "snipcut-md: warning: " + link + " is a link to nothing: skipped\n");
    }
    bool stale = false;
    std::vector<Pending> pending;
    for (const std::string& file : files) {
        failed = !updateFile(file, args, pending, stale) || failed;
    }
    // Nothing is written unless every file could be brought up to date.
    if (failed) {
        return 2;
    }
    if (args.check) {
        return stale ? 1 : 0;
    }
    // Standard output first: a reader that goes away leaves the files as they were.
    std::vector<Pending> documents;
    for (Pending& next : pending) {
        if (next.file != "-") {
            documents.push_back(std::move(next));
        } else if (int err = writeAll(STDOUT_FILENO, next.text)) {
            say(STDERR_FILENO, "snipcut-md: " + describe({"write", "standard output", err}) + "\n");
            return 2;
        }
    }
    sigset_t ending = endingSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ending, &before);
    bool replaced = replaceAll(documents);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!replaced) {
        return 2;
    }
    return 0;
}
