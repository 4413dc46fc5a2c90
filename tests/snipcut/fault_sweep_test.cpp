// Fails every system call that the tool makes on its three files, one at a time, with each
// error that call can meet, and checks what the user is left with: the status, the message,
// and outputs that hold what a clean run writes, or a beginning of it.
#include "helpers.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using testing_helpers::Launch;
using testing_helpers::launch;
using testing_helpers::Outcome;
using testing_helpers::readFile;
using testing_helpers::shown;
using testing_helpers::Source;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

const std::string binary = SNIPCUT_BINARY;
const char* const strace = "/usr/bin/strace";

// The errors injected, by name; 200 stands for a number the system has no text for.
const std::map<int, const char*> errorNames = {
    {EIO, "EIO"},       {ENOSPC, "ENOSPC"}, {EDQUOT, "EDQUOT"}, {EAGAIN, "EAGAIN"},
    {EBADF, "EBADF"},   {EFBIG, "EFBIG"},   {EPERM, "EPERM"},   {EACCES, "EACCES"},
    {EISDIR, "EISDIR"}, {EINVAL, "EINVAL"}, {EROFS, "EROFS"},   {EPIPE, "EPIPE"},
    {EINTR, "EINTR"},   {200, "200"},
};

std::string reasonFor(int err) {
    return err == 200 ? "errno 200" : testing_helpers::reasonText(err);
}

// The errors each call can meet; musl's open is the open system call, glibc's openat.
const std::vector<int> openErrors = {EINTR, EACCES, EPERM, EISDIR, ENOSPC, EDQUOT, EROFS, EIO, 200};
const std::vector<int> writeErrors = {EINTR, EIO,   ENOSPC, EDQUOT, EFBIG, EAGAIN,
                                      EBADF, EPERM, EINVAL, EPIPE,  200};
const std::map<std::string, std::vector<int>> errorsOf = {
    {"open", openErrors},
    {"openat", openErrors},
    {"read", {EINTR, EIO, EISDIR, EAGAIN, EBADF, EINVAL, 200}},
    {"write", writeErrors},
    {"writev", writeErrors},
    {"fsync", {EINTR, EIO, ENOSPC, EDQUOT, EBADF, EINVAL, EROFS, 200}},
    {"close", {EINTR, EIO, ENOSPC, EDQUOT, EBADF, 200}},
};

const char* const sourceName = "s.c";

// One call of the clean run on one of the three files.
struct Call {
    std::string name;
    int occurrence; // among all calls of that name, from 1, as strace counts them
    std::string file;
};

const std::vector<std::string> toolArgs = {"-start", "B", "-end", "E", "-file", sourceName};

Outcome runTraced(const std::string& source, const std::vector<std::string>& straceArgs) {
    TempDir dir;
    writeFile(dir / sourceName, source);
    Launch how;
    how.argv = {strace, "-qq"};
    how.argv.insert(how.argv.end(), straceArgs.begin(), straceArgs.end());
    how.argv.push_back(binary);
    how.argv.insert(how.argv.end(), toolArgs.begin(), toolArgs.end());
    how.env = {"ASAN_OPTIONS=detect_leaks=0"}; // the leak checker cannot work under a tracer
    return testing_helpers::runIn(dir, how);
}

// The calls of a clean run on the three files, in order, read from its trace.
std::vector<Call> cleanCalls(const std::string& source) {
    TempDir trace;
    std::string log = trace / "log";
    runTraced(source, {"-y", "-o", log, "-e", "trace=open,openat,read,write,writev,fsync,close"});
    static const std::regex line(R"(^(\w+)\((.*))");
    static const std::regex ours(R"re(^(?:(?:AT_FDCWD<[^>]*>, )?"([^"]*)"|\d+<[^>]*/([^/>]*)>))re");
    std::map<std::string, int> seen;
    std::vector<Call> calls;
    std::istringstream in(readFile(log).value_or(""));
    for (std::string text; std::getline(in, text);) {
        std::smatch m, file;
        if (!std::regex_search(text, m, line)) {
            continue;
        }
        int occurrence = ++seen[m[1]];
        std::string rest = m[2];
        if (!std::regex_search(rest, file, ours)) {
            continue;
        }
        std::string name = file[1].matched ? file[1].str() : file[2].str();
        if (name == sourceName || name == "code.snippet" || name == "code.lineno") {
            calls.push_back({m[1], occurrence, name});
        }
    }
    return calls;
}

// Whether `part` is absent or begins `whole`. With `cutFrom`, `part` may instead end in a
// line that a failed read cut short and delivered with a line feed of its own: a beginning
// of a line of `cutFrom`, after lines that begin `whole`.
bool isPrefix(const std::optional<std::string>& part, const std::optional<std::string>& whole,
              const std::string* cutFrom = nullptr) {
    if (!part || (whole && whole->starts_with(*part))) {
        return true;
    }
    if (cutFrom == nullptr || !whole || !part->ends_with('\n')) {
        return false;
    }
    std::string_view lines = std::string_view(*part).substr(0, part->size() - 1);
    size_t cut = lines.rfind('\n') + 1; // 0 when it is the only line
    std::string_view last = lines.substr(cut);
    return whole->starts_with(lines.substr(0, cut)) &&
           ("\n" + *cutFrom).find("\n" + std::string(last)) != std::string::npos;
}

// What a failure of `call` with `err` must leave, given the clean run's outcome; with
// `prefixes`, the outputs need only hold a beginning of the clean ones.
struct Expectation {
    Outcome outcome;
    bool prefixes = false;
    std::string summary;
    bool lastLineCut = false; // a failed read delivers what it had as one more line
};

Expectation expect(const Call& call, int err, const Outcome& clean) {
    if (err == EINTR) {
        return {clean, false, "as clean"};
    }
    std::string reason = reasonFor(err);
    if (call.name == "open" || call.name == "openat") {
        Outcome o{1, "open " + call.file + ": " + reason + "\n", std::nullopt, std::nullopt};
        if (call.file == "code.lineno") {
            o.snippet = "";
        }
        return {o, false, "open fails"};
    }
    if (call.name == "read") {
        return {{1, "read " + call.file + ": " + reason + "\n", {}, {}}, true, "read fails", true};
    }
    if (call.name == "write" || call.name == "writev") {
        return {{1, "write " + call.file + ": " + reason + "\n", {}, {}}, true, "write fails"};
    }
    if (call.name == "fsync") {
        if (err == EINVAL || err == EROFS) {
            return {clean, false, "as clean"}; // cannot be committed: nothing to lose
        }
        return {{1, "sync " + call.file + ": " + reason + "\n", clean.snippet, clean.lineno},
                false,
                "sync fails"};
    }
    if (call.file == sourceName) {
        return {clean, false, "as clean"}; // only read: nothing of ours can be lost
    }
    return {{1, "close " + call.file + ": " + reason + "\n", clean.snippet, clean.lineno},
            false,
            "close fails"};
}

struct Job {
    const Source* source;
    Call call;
    int err;
    Outcome clean;
    Outcome got;
};

// Runs every injection.
void runAll(std::vector<Job>& jobs) {
    testing_helpers::inParallel(jobs.size(), [&jobs](size_t i) {
        Job& job = jobs[i];
        std::string inject = "inject=" + job.call.name + ":error=" + std::to_string(job.err) +
                             ":when=" + std::to_string(job.call.occurrence);
        job.got = runTraced(job.source->bytes,
                            {"-o", "/dev/null", "-e", "trace=" + job.call.name, "-e", inject});
    });
}

TEST(FaultSweep, EveryFailedCallEndsAsItShould) {
    if (!testing_helpers::emulator.empty()) {
        GTEST_SKIP() << "strace would trace the emulator, not the tool it runs";
    }
    if (!testing_helpers::straceWorks()) {
        GTEST_SKIP() << "needs strace, allowed to trace its children";
    }
    std::map<std::string, std::map<int, std::map<std::string, int>>> table;
    std::vector<Job> jobs;
    for (const Source& source : testing_helpers::runSources) {
        Outcome clean = runTraced(source.bytes, {"-o", "/dev/null"});
        std::vector<Call> calls = cleanCalls(source.bytes);
        ASSERT_FALSE(calls.empty()) << source.name;
        if (clean.status == 0) {
            // The run ends committing both outputs and closing in reverse order of opening.
            std::vector<std::string> ending;
            for (size_t i = calls.size() >= 5 ? calls.size() - 5 : 0; i < calls.size(); ++i) {
                ending.push_back(calls[i].name + " " + calls[i].file);
            }
            EXPECT_EQ(ending, (std::vector<std::string>{"fsync code.snippet", "fsync code.lineno",
                                                        "close code.lineno", "close code.snippet",
                                                        std::string("close ") + sourceName}))
                << source.name;
        }
        for (const Call& call : calls) {
            for (int err : errorsOf.at(call.name)) {
                jobs.push_back({&source, call, err, clean, {}});
            }
        }
    }
    runAll(jobs);
    for (const Job& job : jobs) {
        const Outcome& got = job.got;
        Expectation want = expect(job.call, job.err, job.clean);
        ++table[job.call.name][job.err][want.summary];
        std::string where = std::string(job.source->name) + ": " + job.call.name + " #" +
                            std::to_string(job.call.occurrence) + " on " + job.call.file +
                            " with " + std::to_string(job.err);
        EXPECT_EQ(got.status, want.outcome.status) << where;
        EXPECT_EQ(shown(got.message), shown(want.outcome.message)) << where;
        if (want.prefixes) {
            const std::string* cutFrom = want.lastLineCut ? &job.source->bytes : nullptr;
            EXPECT_TRUE(isPrefix(got.snippet, job.clean.snippet, cutFrom))
                << where << ": " << shown(got.snippet.value_or("(absent)").substr(0, 200));
            EXPECT_TRUE(isPrefix(got.lineno, job.clean.lineno)) << where;
        } else {
            EXPECT_EQ(got.snippet, want.outcome.snippet) << where;
            EXPECT_EQ(got.lineno, want.outcome.lineno) << where;
        }
    }
    int injections = static_cast<int>(jobs.size());
    std::cout << injections << " injections\n";
    for (const auto& [name, byError] : table) {
        for (const auto& [err, outcomes] : byError) {
            std::cout << "  " << name << " " << errorNames.at(err) << ":";
            for (const auto& [what, count] : outcomes) {
                std::cout << " " << what << " x" << count;
            }
            std::cout << "\n";
        }
    }
}

} // namespace
