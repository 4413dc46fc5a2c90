// Fails every system call that snipcut-md makes on the files of an update and of --check, one
// at a time, with errors that call can meet, and checks what the user is left with: every
// document holds either its old bytes (and the run failed, saying so) or its new ones (and
// the run succeeded), and nothing is left beside them.
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using testing_helpers::Launch;
using testing_helpers::launch;
using testing_helpers::readFile;
using testing_helpers::Result;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

const std::string tool = SNIPCUT_MD_BINARY;
const char* const strace = "/usr/bin/strace";

const std::string source = "x\n// A\none\n// B\n";
const std::string stale = "```c snipcut=\"../s.c A B\"\nuno\n```\n";
const std::string fresh = "```c snipcut=\"../s.c A B\"\n// ...\none\n// ...\n```\n";
const std::string current = "# c\n\n" + fresh;

const std::vector<int> openErrors = {EINTR, EACCES, ENOENT, EMFILE, ENOSPC, EIO};
const std::map<std::string, std::vector<int>> errorsOf = {
    {"open", openErrors},
    {"openat", openErrors},
    {"read", {EINTR, EIO, EISDIR}},
    {"write", {EINTR, ENOSPC, EDQUOT, EIO, EPIPE}},
    {"fsync", {EINTR, EIO, ENOSPC, EINVAL}},
    {"close", {EINTR, EIO}},
    {"rename", {EACCES, EXDEV, EBUSY, EIO}},
    {"fchmod", {EPERM, EIO}},
    {"fchown", {EPERM}},
    {"newfstatat", {EACCES, ENOENT, EIO}},
    {"statx", {EACCES, ENOENT, EIO}},
    {"readlink", {EACCES, EIO}},
    {"getcwd", {ENOENT}},
    {"getxattr", {EIO, EACCES}},
    {"fremovexattr", {EIO, EPERM}},
};

// The documents of a run, and what a run is given.
struct Scenario {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> stale; // the documents the run brings up to date
    bool check = false;
};

const std::vector<Scenario> scenarios = {
    {"one file", {"docs/one.md"}, {"docs/one.md"}},
    {"two files and a current one",
     {"docs/one.md", "docs/current.md", "other/two.md"},
     {"docs/one.md", "other/two.md"}},
    {"--check of two files", {"--check", "docs/one.md", "other/two.md"}, {}, true},
};

void layOut(const TempDir& dir) {
    std::filesystem::create_directory(dir.path / "docs");
    std::filesystem::create_directory(dir.path / "other");
    writeFile(dir / "s.c", source);
    writeFile(dir / "docs/one.md", stale);
    writeFile(dir / "docs/current.md", current);
    writeFile(dir / "other/two.md", stale);
}

// Every file under `dir`, with its bytes.
std::map<std::string, std::string> filesIn(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), dir.path).string()] =
                readFile(entry.path().string()).value_or("");
        }
    }
    return files;
}

struct Traced {
    Result result;
    std::map<std::string, std::string> files;
};

Traced runTraced(const Scenario& scenario, const std::vector<std::string>& straceArgs) {
    TempDir dir;
    layOut(dir);
    Launch how;
    how.argv = {strace, "-qq"};
    how.argv.insert(how.argv.end(), straceArgs.begin(), straceArgs.end());
    how.argv.push_back(tool);
    how.argv.insert(how.argv.end(), scenario.args.begin(), scenario.args.end());
    how.cwd = dir.path.string();
    how.env = {"ASAN_OPTIONS=detect_leaks=0"}; // the leak checker cannot work under a tracer
    Result result = launch(how);
    return {result, filesIn(dir)};
}

struct Call {
    std::string name;
    int occurrence; // among all calls of that name, from 1, as strace counts them
    std::string what;
};

// The calls of a clean run on the work directory's files and on standard output.
std::vector<Call> cleanCalls(const Scenario& scenario) {
    TempDir trace;
    std::string log = trace / "log";
    std::string names;
    for (const auto& [name, errors] : errorsOf) {
        names += (names.empty() ? "" : ",") + name;
    }
    Traced clean = runTraced(scenario, {"-y", "-o", log, "-e", "trace=" + names});
    static const std::regex line(R"(^(\w+)\((.*))");
    std::map<std::string, int> seen;
    std::vector<Call> calls;
    std::istringstream in(readFile(log).value_or(""));
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) {
            continue;
        }
        int occurrence = ++seen[m[1]];
        std::string rest = m[2];
        bool ours = rest.find("snipcut-") != std::string::npos || rest.starts_with("1<");
        if (ours && !rest.starts_with("2<")) {
            calls.push_back({m[1], occurrence, rest.substr(0, 80)});
        }
    }
    return calls;
}

struct Job {
    const Scenario* scenario;
    Call call;
    int err;
    Traced got;
};

void runAll(std::vector<Job>& jobs) {
    testing_helpers::inParallel(jobs.size(), [&jobs](size_t i) {
        Job& job = jobs[i];
        std::string inject = "inject=" + job.call.name + ":error=" + std::to_string(job.err) +
                             ":when=" + std::to_string(job.call.occurrence);
        job.got = runTraced(*job.scenario,
                            {"-o", "/dev/null", "-e", "trace=" + job.call.name, "-e", inject});
    });
}

// Whether `err` says the injected failure as it should: the call's reason, after what failed
// and on which file ("OP FILE: REASON", from snipcut-md or the document's line), or one of the
// failures that a failed call leads to without a reason of its own.
bool saysTheFailure(const std::string& err, int injected) {
    static const std::regex said(
        R"((?:^|\n)(?:snipcut-md|[\w/]+\.md:\d+): )"
        R"((open|read|write|close|rename|stat|sync|chmod|create a new file beside|)"
        R"(sync the directory of|keep the owner and group of|)"
        R"(read the access control list of|keep the access control list of|)"
        R"(drop the directory's default access control list from the new file of) )"
        R"([\w./ -]+: ([^\n]+)\n)");
    static const std::regex reasonless(
        R"(changed since it was read: run again\n|is not a regular file\n)");
    for (auto at = std::sregex_iterator(err.begin(), err.end(), said); at != std::sregex_iterator();
         ++at) {
        if ((*at)[2] == testing_helpers::reasonText(injected)) {
            return true;
        }
    }
    return std::regex_search(err, reasonless);
}

// What a run must leave: every document old and a failure said, or every stale one new.
void checkOutcome(const Job& job, const Traced& clean,
                  const std::map<std::string, std::string>& old) {
    std::string where = std::string(job.scenario->name) + ": " + job.call.name + " #" +
                        std::to_string(job.call.occurrence) + " (" + job.call.what + ") with " +
                        std::to_string(job.err);
    const Result& r = job.got.result;
    std::map<std::string, std::string> wanted = old;
    for (const std::string& doc : job.scenario->stale) {
        wanted[doc] = fresh;
    }
    bool sayable =
        r.err.find("snipcut-md: ") != std::string::npos || r.err.find(".md:") != std::string::npos;
    if (job.scenario->check) {
        EXPECT_EQ(job.got.files, old) << where << ": --check writes nothing";
        if (r.status == 1) {
            EXPECT_EQ(r.out, clean.result.out) << where << ": the diff is whole";
        } else {
            EXPECT_EQ(r.status, 2) << where;
            EXPECT_TRUE(sayable && saysTheFailure(r.err, job.err)) << where << ": " << r.err;
        }
        return;
    }
    if (r.status == 0) {
        EXPECT_EQ(job.got.files, wanted) << where;
        return;
    }
    EXPECT_EQ(r.status, 2) << where;
    EXPECT_TRUE(sayable && saysTheFailure(r.err, job.err)) << where << ": " << r.err;
    // Only a failure after every rename leaves the new bytes: the directory's commit.
    bool renamed = r.err.find("sync the directory of") != std::string::npos;
    EXPECT_EQ(job.got.files, renamed ? wanted : old) << where << ": " << r.err;
}

TEST(MarkdownFaultSweep, EveryDocumentIsWholeOldOrWholeNew) {
    if (!testing_helpers::emulator.empty()) {
        GTEST_SKIP() << "strace would trace the emulator, not the tool it runs";
    }
    if (!testing_helpers::straceWorks()) {
        GTEST_SKIP() << "needs strace, allowed to trace its children";
    }
    std::map<std::string, std::string> old;
    {
        TempDir dir;
        layOut(dir);
        old = filesIn(dir);
    }
    std::vector<Job> jobs;
    std::map<const Scenario*, Traced> clean;
    for (const Scenario& scenario : scenarios) {
        clean[&scenario] = runTraced(scenario, {"-o", "/dev/null"});
        ASSERT_EQ(clean[&scenario].result.status, scenario.check ? 1 : 0)
            << scenario.name << ": " << clean[&scenario].result.err;
        std::vector<Call> calls = cleanCalls(scenario);
        std::set<std::string> kinds;
        for (const Call& call : calls) {
            kinds.insert(call.name);
            for (int err : errorsOf.at(call.name)) {
                jobs.push_back({&scenario, call, err, {}});
            }
        }
        // The calls that make an update safe are among those failed.
        if (!scenario.check) {
            for (const char* needed : {"write", "fsync", "rename", "fchmod", "close", "read"}) {
                EXPECT_TRUE(kinds.contains(needed)) << scenario.name << ": no " << needed;
            }
        }
    }
    runAll(jobs);
    std::cout << jobs.size() << " injections\n";
    for (const Job& job : jobs) {
        checkOutcome(job, clean[job.scenario], old);
    }
}

} // namespace
