// Runs a program in a directory of its own, with the standard descriptors set up as a test asks.
#pragma once

#include "helpers.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ; // declared by no POSIX header on some systems

// A cross-built tool is started through the emulator that runs the tests (qemu-user, whose -0
// sets the argv[0] the tool sees).
#ifndef SNIPCUT_EMULATOR
#define SNIPCUT_EMULATOR ""
#endif

namespace testing_helpers {

constexpr std::string_view emulator = SNIPCUT_EMULATOR;

// The programs of this build, which a cross-build's emulator has to start.
inline bool builtHere(std::string_view program) {
#ifdef SNIPCUT_EXCERPTS_BINARY
    if (program == SNIPCUT_EXCERPTS_BINARY) {
        return true;
    }
#endif
#ifdef SNIPCUT_MD_BINARY
    if (program == SNIPCUT_MD_BINARY) {
        return true;
    }
#endif
    return program == SNIPCUT_BINARY;
}

struct Launch {
    std::vector<std::string> argv; // argv[0] included
    std::string cwd;
    std::string path;                 // the program; argv[0] when empty
    mode_t mask = 022;                // the umask
    std::vector<std::string> env;     // further NAME=value settings; a NAME alone unsets it
    std::vector<int> closed;          // standard descriptors closed at start
    bool brokenStandardError = false; // standard error a pipe whose reader has gone
    bool fullStandardOutput = false;  // standard output /dev/full, where every write fails
    std::string input = "// B\nfrom standard input\n// E\n";
};

struct Result {
    int status = -1; // the exit status, or 128 and the signal that ended the program
    std::string out, err;
};

// Everything the child needs is made before fork, so that tests may launch from several threads.
inline Result launch(const Launch& how) {
    TempDir capture;
    std::string outPath = capture / "out", errPath = capture / "err", inPath = capture / "in";
    writeFile(inPath, how.input);
    // The test's own settings first, and the inherited ones that they do not replace.
    std::vector<std::string> settings = how.env;
    size_t own = settings.size();
    for (char** at = environ; *at != nullptr; ++at) {
        std::string_view inherited = *at;
        std::string_view name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (size_t i = 0; i < own; ++i) {
            replaced = replaced || settings[i].starts_with(name) ||
                       settings[i] == name.substr(0, name.size() - 1);
        }
        if (!replaced) {
            settings.emplace_back(inherited);
        }
    }
    std::vector<char*> envp, args;
    for (std::string& setting : settings) {
        if (setting.find('=') != std::string::npos) {
            envp.push_back(setting.data());
        }
    }
    envp.push_back(nullptr);
    std::string program = how.path.empty() ? how.argv[0] : how.path;
    std::vector<std::string> argv = how.argv;
    if (!emulator.empty() && builtHere(program)) {
        argv.insert(argv.begin() + 1, {"-0", how.argv[0], program});
        argv[0] = program = emulator;
    }
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    int broken[2] = {-1, -1};
    if (how.brokenStandardError) {
        if (pipe(broken) != 0) {
            return {};
        }
        close(broken[0]); // before the program starts, so that no write can find a reader
    }
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = how.fullStandardOutput
                      ? open("/dev/full", O_WRONLY)
                      : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = how.brokenStandardError
                      ? broken[1]
                      : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(how.cwd.c_str()) != 0) {
            _exit(127);
        }
        // Nothing else stays open: a closed standard descriptor is the lowest free one.
        for (int fd = 3; fd < 1024; ++fd) {
            close(fd);
        }
        for (int fd : how.closed) {
            close(fd);
        }
        signal(SIGPIPE, SIG_DFL); // as a shell starts its commands
        umask(how.mask);
        execve(program.c_str(), args.data(), envp.data());
        _exit(127);
    }
    if (how.brokenStandardError) {
        close(broken[1]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            readFile(outPath).value_or(""), readFile(errPath).value_or("")};
}

/// What a run of the tool leaves: its status, its message and both outputs.
struct Outcome {
    int status = 0;
    std::string message; // without its time stamp
    std::optional<std::string> snippet, lineno;
    bool operator==(const Outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    auto file = [](const std::optional<std::string>& bytes) {
        return bytes ? "\"" + shown(bytes->substr(0, 300)) + "\"" : std::string("(absent)");
    };
    return out << "status " << o.status << ", message \"" << shown(o.message) << "\", snippet "
               << file(o.snippet) << ", lineno " << file(o.lineno);
}

/// The message after its time stamp, or the whole text when it has none.
inline std::string withoutStamp(const std::string& err) {
    static const std::regex stamp("^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ");
    return std::regex_replace(err, stamp, "", std::regex_constants::format_first_only);
}

/// Runs the tool as `how` says in `dir`, and reads what it left there.
inline Outcome runIn(const TempDir& dir, Launch how) {
    how.cwd = dir.path.string();
    Result r = launch(how);
    return {r.status, withoutStamp(r.err), readFile(dir / "code.snippet"),
            readFile(dir / "code.lineno")};
}

/// A line one byte too long for the reader.
inline const std::string tooLong = std::string(65536, 'x') + "\n";

struct Source {
    const char* name;
    std::string bytes;
};

/// Sources that reach every path of a run: short lines copied on the stack, long ones
/// gathered, marker lines with long indentation, and the fatal ends.
inline const std::vector<Source> runSources = {
    {"one snippet", "int f() {\n    // B\n    return 1;\n    // E\n}\n"},
    {"several", "a\n// B\n1\n// E\nb\n// B\n2\n\n// E\n// B\nopen to the end"},
    {"none", "a\nb\n// E\n"},
    {"too long while copying", "a\n// B\nkept\n" + tooLong + "// E\n"},
    {"crlf", "a\r\n// B\r\nx\r\n// E\r\n"},
    {"empty", ""},
    {"long lines", "// B\n" + std::string(5000, 'y') + "\n" + std::string(4097, ' ') + "// E" +
                       std::string(3000, '\t') + "\n"},
};

/// Whether strace is there and may trace what it starts.
inline bool straceWorks() {
    const char* strace = "/usr/bin/strace";
    TempDir dir;
    Launch how;
    how.argv = {strace, "-qq", "-o", "/dev/null", "/bin/true"};
    how.cwd = dir.path.string();
    return access(strace, X_OK) == 0 && launch(how).status == 0;
}

/// Calls `run` with each index below `count`, a few at a time: traced runs wait mostly on the
/// tracer and on commits.
inline void inParallel(size_t count, const std::function<void(size_t)>& run) {
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t i; (i = next++) < count;) {
            run(i);
        }
    };
    std::vector<std::thread> workers;
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

} // namespace testing_helpers
