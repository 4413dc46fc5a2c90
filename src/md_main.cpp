// snipcut-md: keeps the excerpt blocks of Markdown files current, or checks that they are.
#include "mdfile.hpp"
#include "mdfiles.hpp"
#include "mdupdate.hpp"
#include "sys.hpp"
#include "udiff.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace snipcut;

namespace {

constexpr std::string_view usageText =
    "Usage: snipcut-md [--check] [--strict] [--] FILE|DIRECTORY|-...\n"
    "Fills each fenced code block of the Markdown FILEs that the line before it names,\n"
    "[//]: # (snipcut SOURCE START END), or whose info string holds\n"
    "snipcut=\"SOURCE START END\", with the excerpt snipcut cuts for it (SOURCE relative to\n"
    "the file's directory). Files already current are not written. A DIRECTORY stands for\n"
    "its *.md and *.markdown files (not in .git, nor what git ignores); - reads standard\n"
    "input and writes the result to standard output.\n"
    "\n"
    "  --check    change nothing; name each block that is out of date, print the diff\n"
    "             that mends them (for git apply or patch -p1), and exit 1\n"
    "  --strict   an excerpt whose end marker never comes is an error, not a warning\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 current (or brought up to date), 1 out of date (--check), 2 an error.\n";

// What the command line asked for. `files` keeps the order given, and a negative `exit` tells main
// that there is work to do.
struct Arguments {
    bool check = false;
    bool strict = false;
    std::vector<std::string> files;
    int exit = -1; // set when parsing already decided the run: help, version, usage error
};

void say(int fd, std::string_view text) {
    writeAll(fd, text);
}

Arguments parseArguments(int argc, char** argv) {
    Arguments args;
    // Cleared by "--", after which a leading dash means nothing: "-- --check" names a file called
    // --check.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--check") {
            args.check = true;
        } else if (options && arg == "--strict") {
            args.strict = true;
        } else if (options && (arg == "--help" || arg == "-h")) {
            // Help decides the run at once and later arguments are not looked at, so "--help
            // --bogus" prints the help and exits with 0.
            say(STDOUT_FILENO, usageText);
            args.exit = 0;
            return args;
        } else if (options && arg == "--version") {
            say(STDOUT_FILENO, "snipcut-md " SNIPCUT_VERSION "\n");
            args.exit = 0;
            return args;
        } else if (options && arg.size() > 1 && arg.starts_with('-')) {
            // A lone "-" has size 1, so it passes this test and lands among the files as standard
            // input.
            say(STDERR_FILENO,
                "snipcut-md: unknown option " + std::string(arg) + "\nTry 'snipcut-md --help'.\n");
            args.exit = 2;
            return args;
        } else {
            args.files.emplace_back(arg);
        }
    }
    if (args.files.empty()) {
        say(STDERR_FILENO, "snipcut-md: no file given\nTry 'snipcut-md --help'.\n");
        args.exit = 2;
    }
    return args;
}

// Relative sources are found from the document's directory: for a link, its target's.
std::string directoryOf(const std::string& file) {
    struct stat st {};
    char resolved[PATH_MAX];
    // lstat sees the link itself where stat would follow it. A path that is no link, or that
    // realpath cannot resolve, is used as it was given.
    bool link = lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
                realpath(file.c_str(), resolved) != nullptr;
    std::string path = link ? resolved : file;
    size_t slash = path.rfind('/');
    // "docs/a.md" gives "docs", "/a.md" gives "/", and "a.md" gives "", for which excerptFor
    // leaves a relative source as it stands.
    return slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
}

// The finished text of one file, held in memory until main has gone through all the files and may
// begin to write.
struct Pending {
    std::string file;
    std::string text;
};

// Brings one file up to date in `pending`, or checks it; answers false when it cannot be.
bool updateFile(const std::string& file, const Arguments& args, std::vector<Pending>& pending,
                bool& stale) {
    std::string text;
    // "-" is standard input, whose relative sources are found from the working directory.
    bool standard = file == "-";
    if (int err = standard ? readRest(STDIN_FILENO, text) : readWhole(file, text)) {
        say(STDERR_FILENO, "snipcut-md: " + describe({"read", file, err}) + "\n");
        return false;
    }
    Updated updated = updateDocument(text, standard ? "" : directoryOf(file), args.strict);
    // Warnings are printed whether or not errors follow, and do not make the file fail. With
    // --strict a missing end marker arrives among the errors instead.
    for (const BlockError& warning : updated.warnings) {
        say(STDERR_FILENO,
            file + ":" + std::to_string(warning.line) + ": warning: " + warning.message + "\n");
    }
    for (const BlockError& error : updated.errors) {
        say(STDERR_FILENO, file + ":" + std::to_string(error.line) + ": " + error.message + "\n");
    }
    // One bad block gives up the whole file: its other blocks are neither queued for writing nor,
    // with --check, named as stale.
    if (!updated.errors.empty()) {
        return false;
    }
    if (args.check) {
        // What is stale on standard error, the diff that mends it on standard output.
        for (const StaleBlock& block : updated.stale) {
            say(STDERR_FILENO,
                file + ":" + std::to_string(block.line) + ": " + block.what + " is out of date\n");
        }
        if (!updated.stale.empty()) {
            say(STDOUT_FILENO, unifiedDiff(file, text, updated.text, updated.regions));
            // Set here and cleared nowhere, so one stale file is enough for exit status 1,
            // whatever the files after it are like.
            stale = true;
        }
    } else if (standard || updated.text != text) {
        // Standard input is queued even when nothing changed, because whoever reads the output
        // needs the complete document. A file whose text came out the same is left out and so
        // stays untouched.
        pending.push_back({file, std::move(updated.text)});
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Comes before parseArguments, which may already write the help or an error message.
    ignoreBrokenPipes();
    Arguments args = parseArguments(argc, argv);
    if (args.exit >= 0) {
        return args.exit;
    }

    std::vector<std::string> problems;
    std::vector<std::string> files = markdownFiles(args.files, problems);
    // An argument that gave a problem does not end the run: the files that were found are still
    // gone through, so that their messages appear too, but the exit status will be 2.
    bool failed = !problems.empty();
    for (const std::string& problem : problems) {
        say(STDERR_FILENO, "snipcut-md: " + problem + "\n");
    }
    bool stale = false;
    std::vector<Pending> pending;
    for (const std::string& file : files) {
        // The call stands to the left of || so that it runs for each file. The other way round,
        // the first failure would skip the files after it and their messages.
        failed = !updateFile(file, args, pending, stale) || failed;
    }
    // Nothing is written unless every file could be brought up to date.
    if (failed) {
        // Tested before `stale`, so with --check an error answers 2 even when out-of-date blocks
        // were found as well.
        return 2;
    }
    if (args.check) {
        return stale ? 1 : 0;
    }
    for (const Pending& next : pending) {
        if (next.file == "-") {
            if (int err = writeAll(STDOUT_FILENO, next.text)) {
                say(STDERR_FILENO,
                    "snipcut-md: " + describe({"write", "standard output", err}) + "\n");
                return 2;
            }
            continue;
        }
        // Each file is replaced on its own: when this one fails, those earlier in the list are
        // already updated and those after it stay as they were.
        if (FileError error = replaceFile(next.file, next.text)) {
            say(STDERR_FILENO, "snipcut-md: " + describe(error) + "\n");
            return 2;
        }
    }
    return 0;
}
