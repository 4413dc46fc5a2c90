// End-to-end: runs the built tool in a fresh directory and checks all it leaves behind.
#include "helpers.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testing_helpers::Launch;
using testing_helpers::launch;
using testing_helpers::readFile;
using testing_helpers::Result;
using testing_helpers::shown;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

// The option list that follows the "Usage of" line. Tests that change argv[0] put their own first
// line before it.
const std::string usage = "  -end string\n"
                          "    \tthe ending delimiter, uncommented\n"
                          "  -file string\n"
                          "    \tthe source file\n"
                          "  -start string\n"
                          "    \tthe starting delimiter, uncommented\n";

// The build supplies the path as a macro. Since the tool repeats argv[0] in its usage text,
// binaryUsage is built from the same string.
const std::string binary = SNIPCUT_BINARY;
const std::string binaryUsage = "Usage of " + binary + ":\n" + usage;

// Holds a complete B to E snippet on purpose: a run that read standard input in place of the named
// file would put this text into code.snippet, and the row for the file named "-" would fail.
const std::string stdinText = "// B\nfrom standard input\n// E\n";

// What the working directory holds before a run: files with their bytes, and
// "dir:" or "link:TARGET" entries.
using Tree = std::map<std::string, std::string>;

// Creates the entries in the map's sorted order, so a directory comes before what lies in it:
// "sub" sorts before "sub/s.c". A file whose bytes are "dir:" or start with "link:" cannot be
// expressed.
void lay(const TempDir& dir, const Tree& tree) {
    for (const auto& [name, bytes] : tree) {
        if (bytes == "dir:") {
            mkdir((dir / name).c_str(), 0777);
        } else if (bytes.starts_with("link:")) {
            // Dropping the five characters of "link:" leaves the target, so "link:/dev/null"
            // points at /dev/null. The target need not exist: "link:gone/x" makes a dangling link,
            // which one row relies on.
            EXPECT_EQ(symlink(bytes.substr(5).c_str(), (dir / name).c_str()), 0) << name;
        } else {
            writeFile(dir / name, bytes);
        }
    }
}

// Runs `path` with exactly `argv` (argv[0] included) in `cwd`.
Result runPath(const std::string& path, const std::vector<std::string>& argv,
               const std::string& cwd, const char* tz, mode_t mask) {
    // The file to execute and argv[0] are set apart from each other, which lets a test start the
    // tool under a name that is no path to it, such as "-x" or an empty string.
    Launch how;
    how.argv = argv;
    how.cwd = cwd;
    how.path = path;
    // A null tz adds no TZ entry at all, which differs from passing an empty one.
    if (tz != nullptr) {
        how.env.push_back(std::string("TZ=") + tz);
    }
    how.mask = mask;
    how.input = stdinText;
    return launch(how);
}

// Runs the tool, whatever argv[0] says.
Result run(const std::vector<std::string>& argv, const std::string& cwd, const char* tz = nullptr,
           mode_t mask = 022) {
    return runPath(binary, argv, cwd, tz, mask);
}

// Runs the program that argv[0] names.
Result runProgram(const std::vector<std::string>& argv, const std::string& cwd) {
    return runPath(argv[0], argv, cwd, nullptr, 022);
}

// Matches 20 characters, the closing space included, so that the text after the match is the bare
// message.
const std::regex stampPattern("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ");

// Marks a file that must not exist. The literal is in two pieces because a hex escape takes in as
// many hex digits as follow, and the "a" and "b" of "absent" would be read as part of it.
constexpr const char* absent = "\x01"
                               "absent";

// One run: the directory before it, the arguments, and what must be there afterwards. Files that
// `after` does not name are not checked, so a row has to list both outputs to say something about
// both.
struct RunCase {
    const char* name;
    std::vector<std::string> args; // after the program path
    Tree before;
    int status;
    std::string err;          // a fatal report is given as "@" and the message
    Tree after;               // a file's bytes, or `absent`
    std::string program = ""; // argv[0]; the tool's path when empty
};

// BEGIN stands on the second line, so one line comes before it and the rows expect "1" in
// code.lineno. A source whose first line is the start marker gives "0".
const std::string source = "int main() {\n"
                           "    // BEGIN\n"
                           "    return 0;\n"
                           "    // END\n"
                           "}\n";

// Builds the table of runs. The order of the tool's steps shows in the rows: option errors leave
// old outputs alone, a missing source does too, and once the source is open code.snippet is
// emptied before code.lineno. A failure at one step therefore leaves the later file as it was or
// absent.
std::vector<RunCase> runCases() {
    const std::vector<std::string> typical = {"-start", "BEGIN", "-end", "END", "-file", "s.c"};
    // Old bytes in both outputs show that a failed run did not even truncate them; with an empty
    // directory a row could tell only that nothing was created.
    const Tree untouched = {{"code.snippet", "old snippet"}, {"code.lineno", "old lineno"}};
    Tree withOld = untouched;
    withOld["s.c"] = source;
    // A line of 65536 bytes and its newline, which the tool must refuse. Placed after "kept" it
    // shows that copied text survives the failure; placed first it shows that the search for a
    // start marker has the same limit.
    const std::string too = std::string(65536, 'x') + "\n";
    return {
        {"typical run",
         typical,
         {{"s.c", source}},
         0,
         "",
         {{"code.snippet", "    // ...\n    return 0;\n    // ...\n"}, {"code.lineno", "1"}}},
        {"equals signs and double dashes",
         {"--start=BEGIN", "-end=END", "--file", "s.c"},
         {{"s.c", source}},
         0,
         "",
         {{"code.snippet", "    // ...\n    return 0;\n    // ...\n"}, {"code.lineno", "1"}}},
        {"several snippets, crlf, unterminated",
         {"-start", "A", "-end", "Z", "-file", "s.c"},
         {{"s.c", "x\r\ny\r\n// A\r\n1\r\n// Z\r\n\r\n// A\r\n2"}},
         0,
         "",
         {{"code.snippet", "// ...\n1\n// ...\n// ...\n2\n"}, {"code.lineno", "2"}}},
        {"outputs are truncated when no snippet is found",
         typical,
         {{"s.c", "nothing\n"}, {"code.snippet", "old"}, {"code.lineno", "77"}},
         0,
         "",
         {{"code.snippet", ""}, {"code.lineno", ""}}},
        {"empty start word finds nothing",
         {"-start=", "-file", "s.c"},
         {{"s.c", "// \n//\n"}},
         0,
         "",
         {{"code.snippet", ""}, {"code.lineno", ""}}},
        {"start word taken from a dashed argument",
         {"-start", "-end", "-file", "s.c"},
         {{"s.c", "a\n// -end\nx\n// \n"}},
         0,
         "",
         {{"code.snippet", "// ...\nx\n// \n"}, {"code.lineno", "1"}}},
        {"source named as an output is emptied before it is read",
         {"-start", "B", "-end", "E", "-file", "code.snippet"},
         {{"code.snippet", "// B\nx\n// E\n"}},
         0,
         "",
         {{"code.snippet", ""}, {"code.lineno", ""}}},
        {"a dash names a file, not standard input",
         {"-start", "B", "-end", "E", "-file", "-"},
         {{"-", "// B\nfrom the file\n// E\n"}},
         0,
         "",
         {{"code.snippet", "// ...\nfrom the file\n// ...\n"}, {"code.lineno", "0"}}},
        {"source in another directory, outputs here",
         {"-start", "BEGIN", "-end", "END", "-file", "sub/s.c"},
         {{"sub", "dir:"}, {"sub/s.c", source}},
         0,
         "",
         {{"code.snippet", "    // ...\n    return 0;\n    // ...\n"},
          {"code.lineno", "1"},
          {"sub/code.snippet", absent}}},
        {"outputs that discard what they get",
         typical,
         {{"s.c", source}, {"code.snippet", "link:/dev/null"}, {"code.lineno", "link:/dev/null"}},
         0,
         "",
         {}},
        // Help and option errors: nothing is opened or created.
        {"help", {"-h"}, withOld, 2, binaryUsage, untouched},
        {"help with two dashes", {"--help"}, withOld, 2, binaryUsage, untouched},
        {"help with a value", {"-help=x"}, withOld, 2, binaryUsage, untouched},
        {"help after options", {"-file", "s.c", "-help"}, withOld, 2, binaryUsage, untouched},
        {"undefined option",
         {"-x"},
         withOld,
         2,
         "flag provided but not defined: -x\n" + binaryUsage,
         untouched},
        {"missing value",
         {"-start", "B", "-file"},
         withOld,
         2,
         "flag needs an argument: -file\n" + binaryUsage,
         untouched},
        {"bad syntax",
         {"---file=a"},
         withOld,
         2,
         "bad flag syntax: ---file=a\n" + binaryUsage,
         untouched},
        // Fatal reports.
        {"no arguments",
         {},
         {},
         1,
         "@open : no such file or directory",
         {{"code.snippet", absent}, {"code.lineno", absent}}},
        {"a program path that looks like an option is no option",
         {},
         {},
         1,
         "@open : no such file or directory",
         {{"code.snippet", absent}, {"code.lineno", absent}},
         "-x"},
        {"positional argument stops parsing",
         {"s.c", "-file", "s.c"},
         withOld,
         1,
         "@open : no such file or directory",
         untouched},
        {"missing source",
         {"-file", "nope.c"},
         untouched,
         1,
         "@open nope.c: no such file or directory",
         untouched},
        {"source is a directory",
         {"-file", "sub"},
         {{"sub", "dir:"}, {"code.snippet", "old"}},
         1,
         "@read sub: is a directory",
         {{"code.snippet", ""}, {"code.lineno", ""}}},
        {"code.snippet cannot be created",
         typical,
         {{"s.c", source}, {"code.snippet", "dir:"}},
         1,
         "@open code.snippet: is a directory",
         {{"code.lineno", absent}}},
        {"code.lineno cannot be created",
         typical,
         {{"s.c", source}, {"code.snippet", "old"}, {"code.lineno", "dir:"}},
         1,
         "@open code.lineno: is a directory",
         {{"code.snippet", ""}}},
        {"code.snippet in a missing directory",
         typical,
         {{"s.c", source}, {"code.snippet", "link:gone/x"}},
         1,
         "@open code.snippet: no such file or directory",
         {{"code.lineno", absent}}},
        {"line too long while copying keeps what came before",
         typical,
         {{"s.c", "a\n// BEGIN\nkept\n" + too + "// END\n"}},
         1,
         "@snipcut: token too long",
         {{"code.snippet", "// ...\nkept\n"}, {"code.lineno", "1"}}},
        {"line too long while searching",
         typical,
         {{"s.c", too + source}},
         1,
         "@snipcut: token too long",
         {{"code.snippet", ""}, {"code.lineno", ""}}},
        {"code.snippet on a full device",
         typical,
         {{"s.c", source}, {"code.snippet", "link:/dev/full"}},
         1,
         "@write code.snippet: no space left on device",
         {{"code.lineno", "1"}}},
        {"code.lineno on a full device",
         typical,
         {{"s.c", source}, {"code.lineno", "link:/dev/full"}},
         1,
         "@write code.lineno: no space left on device",
         {{"code.snippet", ""}}},
        {"a full device is no failure when nothing is written",
         typical,
         {{"s.c", "no snippet\n"}, {"code.snippet", "link:/dev/full"}},
         0,
         "",
         {{"code.lineno", ""}}},
    };
}

TEST(Snipcut, RunsAsDescribed) {
    // Rows that cannot run here are collected, so that the others still run and the skip is
    // reported once at the end.
    std::vector<std::string> skipped;
    for (const RunCase& c : runCases()) {
        SCOPED_TRACE(c.name);
        bool needsDevFull = std::any_of(c.before.begin(), c.before.end(), [](const auto& entry) {
            return entry.second == "link:/dev/full";
        });
        if (needsDevFull && !testing_helpers::haveDevFull()) {
            skipped.push_back(c.name);
            continue;
        }
        // A new directory for each row, so that no output of an earlier row can satisfy or spoil a
        // check.
        TempDir dir;
        lay(dir, c.before);
        // A row's program replaces argv[0] alone; run still executes the built tool.
        std::vector<std::string> argv = {c.program.empty() ? binary : c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Result r = run(argv, dir.path.string());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // The "@" stands for the time stamp, whose value is not known beforehand. For "@open
        // nope.c: ..." the stamp must match at the very start, and the rest must equal the message
        // plus a newline.
        if (c.err.starts_with("@")) {
            std::smatch stamp;
            EXPECT_TRUE(std::regex_search(r.err, stamp, stampPattern,
                                          std::regex_constants::match_continuous))
                << shown(r.err);
            // If no stamp matched, its length is 0 and the whole of standard error is compared, so
            // this line needs no guard.
            EXPECT_EQ(r.err.substr(static_cast<size_t>(stamp.length())), c.err.substr(1) + "\n");
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        for (const auto& [name, bytes] : c.after) {
            std::optional<std::string> found = readFile(dir / name);
            // Checked apart from the bytes, because an empty file and a missing one are different
            // results here.
            if (bytes == absent) {
                EXPECT_FALSE(found) << name << " exists";
            } else {
                // Both sides go through shown, and a missing file appears as "(absent)", so the
                // failure message tells it from an empty one.
                EXPECT_EQ(shown(found.value_or("(absent)")), shown(bytes)) << name;
            }
        }
    }
    // Has to come after the loop, since GTEST_SKIP returns from the test and would drop the rows
    // that follow.
    if (!skipped.empty()) {
        GTEST_SKIP() << skipped.size() << " rows need /dev/full, which this system lacks";
    }
}

TEST(Snipcut, ShowsTheProgramPathAsInvoked) {
    TempDir dir;
    // A bare name, a path with a space and an empty name: each must come back unchanged in the
    // usage line, neither quoted nor shortened to its last part.
    for (std::string program : {"snipcut", "./tools/snip cut", ""}) {
        Result r = run({program, "-x=1"}, dir.path.string());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "flag provided but not defined: -x\nUsage of " + program + ":\n" + usage);
    }
}

TEST(Snipcut, StampsTheFatalReportWithTheLocalTime) {
    TempDir dir;
    // Five and a half hours east of UTC, written as a POSIX rule so no zone files are needed.
    const long offset = 5 * 3600 + 1800;
    // The clock is read on both sides of the run, because the second in which the tool takes its
    // stamp is unknown but must lie between these two.
    std::time_t before = std::time(nullptr);
    // POSIX counts the offset westward, so "-5:30" means local time is ahead of UTC by 5 * 3600 +
    // 1800 = 19800 seconds, the value of offset.
    Result r = run({binary, "-file", "nope"}, dir.path.string(), "XYZ-5:30");
    std::time_t after = std::time(nullptr);
    // A wrong status ends the test here, as the text would then be no fatal report to compare.
    ASSERT_EQ(r.status, 1);
    std::vector<std::string> allowed;
    // Builds the full expected report for each second of the interval, both ends included. A run
    // that starts at second 10 and ends at second 11 has two acceptable texts.
    for (std::time_t t = before; t <= after; ++t) {
        // Adding the offset and then formatting as UTC gives the local time of the child without
        // touching the time zone of the test process.
        std::time_t shifted = t + offset;
        std::tm tm{};
        gmtime_r(&shifted, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);
        allowed.push_back(std::string(stamp) + " open nope: no such file or directory\n");
    }
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.err), allowed.end()) << r.err;
}

TEST(Snipcut, CreatesOutputsReadableAndWritableBeforeTheUmask) {
    // With the mode 0666 asked for, the masks 0, 022 and 077 must give 0666, 0644 and 0600.
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        // Each mask needs a directory without outputs: opening an existing file keeps its mode, so
        // a second run in the same place would show the first run's.
        TempDir dir;
        writeFile(dir / "s.c", "// B\n// E\n");
        Result r = run({binary, "-start", "B", "-end", "E", "-file", "s.c"}, dir.path.string(),
                       nullptr, mask);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* name : {"code.snippet", "code.lineno"}) {
            struct stat st {};
            ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
            // The mask with 0777 drops the file type bits that st_mode also carries.
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << name << " under umask " << mask;
        }
    }
}

// Real faults met on the way: slow and failing sources, unwritable places.
class Faults : public testing::Test {
  protected:
    // The fixture is built anew for each test, so each one starts with its own directory.
    TempDir dir;

    // Checks status 1, the stamp and the exact message. The ASSERT leaves this helper alone, not
    // the test that called it, so checks after a call still run.
    void expectFatal(const Result& r, const std::string& message) {
        EXPECT_EQ(r.status, 1);
        std::smatch stamp;
        ASSERT_TRUE(
            std::regex_search(r.err, stamp, stampPattern, std::regex_constants::match_continuous))
            << shown(r.err);
        EXPECT_EQ(r.err.substr(static_cast<size_t>(stamp.length())), message + "\n");
    }
};

TEST_F(Faults, ReadsASlowlyFedPipeAsAFile) {
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    // Covers a line ending in "\r\n", an indented marker, a second snippet and a last line without
    // a newline.
    const std::string source = "a\r\nb\n  // B\nfirst\r\n\tsecond\n// E\nc\n// B\nlast";
    // Writing needs a thread of its own: opening a FIFO for writing blocks until a reader opens
    // it, and launch does not return before the tool has ended.
    std::thread feeder([&] {
        int fd = open((dir / "fifo").c_str(), O_WRONLY);
        // Pieces of three bytes cut across lines and line ends. The sixth write is "st\r" and the
        // seventh "\n\ts", so the tool must join a "\r\n" that arrives in two reads.
        for (size_t at = 0; at < source.size(); at += 3) {
            size_t n = std::min<size_t>(3, source.size() - at);
            if (write(fd, source.data() + at, n) != static_cast<ssize_t>(n)) {
                break;
            }
            // The pause lets the tool drain the pipe between writes; without it several pieces
            // could arrive as one read.
            usleep(1000);
        }
        // Closing the writing end is what gives the tool its end of file, and so ends the snippet
        // that has no end marker.
        close(fd);
    });
    Result r = run({binary, "-start", "B", "-end", "E", "-file", "fifo"}, dir.path.string());
    // Joined before any check, since destroying a thread that is still joinable terminates the
    // program.
    feeder.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The carriage return is dropped, and the second snippet has no closing "// ..." because its
    // end marker never came.
    EXPECT_EQ(readFile(dir / "code.snippet"), "  // ...\nfirst\n\tsecond\n// ...\n// ...\nlast\n");
    // Lines "a" and "b" come before the first start marker; the second snippet does not change the
    // number.
    EXPECT_EQ(readFile(dir / "code.lineno"), "2");
}

TEST_F(Faults, ReportsASourceThatCannotBeRead) {
#if defined(__linux__)
    // Reading a process's memory at address 0 fails at once.
    Result r = run({binary, "-file", "/proc/self/mem"}, dir.path.string());
    // The file opens without trouble and fails at the first read, so both outputs have been
    // created and must be present but empty.
    expectFatal(r, "read /proc/self/mem: " + testing_helpers::reasonText(EIO));
    EXPECT_EQ(readFile(dir / "code.snippet"), "");
    EXPECT_EQ(readFile(dir / "code.lineno"), "");
#else
    GTEST_SKIP() << "needs a file that fails when read";
#endif
}

TEST_F(Faults, ReportsADirectoryWhereNothingCanBeCreated) {
    // Root may create files anywhere, so the run drops to an unprivileged user where it can.
    std::vector<std::string> argv = {binary, "-start", "B", "-end", "E", "-file", "s.c"};
    // A directory below the temporary one, so that its mode can be restricted while dir itself
    // stays reachable.
    std::string work = dir / "locked";
    mkdir(work.c_str(), 0755);
    writeFile(work + "/s.c", "// B\nx\n// E\n");
    // The modes themselves, whatever the umask: the user the run drops to reads the source.
    chmod(work.c_str(), 0755);
    chmod((work + "/s.c").c_str(), 0644);
    chmod(dir.path.c_str(), 0755);
    // Mode bits do not hold root back. As root the directory stays 0755 and the run changes user,
    // which has no write permission there; otherwise the owner's own write bit is removed below.
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "running as root without setpriv to drop privileges";
        }
        // Every directory above must let others pass through it, or the run would fail for a
        // reason the test is not about. The walk ends at the root directory, which is not checked
        // itself.
        for (auto up = dir.path.parent_path(); up != up.root_path(); up = up.parent_path()) {
            struct stat st {};
            if (stat(up.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) {
                GTEST_SKIP() << "the temporary directory is out of an unprivileged user's reach";
            }
        }
        // A copy of the tool that the unprivileged user can surely reach.
        std::string tool = dir / "snipcut";
        // Copies the bytes alone, so the execute permission has to be set separately.
        writeFile(tool, readFile(binary).value_or(""));
        chmod(tool.c_str(), 0755);
        argv[0] = tool;
        // The prefixes are added from the inside outwards: first the emulator, giving "EMULATOR -0
        // TOOL TOOL -start ...", then setpriv in front of that, so that the user has changed
        // before either program starts.
        if (!testing_helpers::emulator.empty()) {
            argv.insert(argv.begin(), {std::string(testing_helpers::emulator), "-0", tool});
        }
        // The "--" ends setpriv's own options, so the ones that follow are left for the command.
        argv.insert(argv.begin(),
                    {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    } else {
        // Reading and searching remain allowed, so the source opens and creating code.snippet is
        // the first step to fail.
        chmod(work.c_str(), 0555);
    }
    // Here argv[0] has to be the program that is executed, as it may be setpriv; run would start
    // the tool directly.
    Result r = runProgram(argv, work);
    // Gives the write permission back before the checks, as files in a directory without it cannot
    // be removed by an ordinary user.
    chmod(work.c_str(), 0755);
    expectFatal(r, "open code.snippet: permission denied");
    EXPECT_FALSE(readFile(work + "/code.snippet"));
    EXPECT_FALSE(readFile(work + "/code.lineno"));
}

} // namespace
