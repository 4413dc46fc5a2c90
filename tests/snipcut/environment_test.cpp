// The built tool where its environment works against it: standard descriptors closed at start,
// readers that went away, and system calls cut short or interrupted.
#include "helpers.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using testing_helpers::Launch;
using testing_helpers::launch;
using testing_helpers::Outcome;
using testing_helpers::readFile;
using testing_helpers::runIn;
using testing_helpers::shown;
using testing_helpers::Source;
using testing_helpers::TempDir;
using testing_helpers::tooLong;
using testing_helpers::writeFile;

namespace {

// Starts the built binary as a child process under hostile conditions and compares what it leaves
// behind: exit status, message and the two output files. A test gets a prepared Launch from
// tool(), adjusts it, and hands it to runIn() with a temporary directory, or to launch() where
// only the status counts. The tests that preload a shim exist only when SNIPCUT_IO_SHIM is
// defined, and they go through runOn(), which gives each run a directory of its own.
const std::string binary = SNIPCUT_BINARY;
const std::vector<std::string> typical = {binary, "-start", "B", "-end", "E", "-file", "s.c"};

Launch tool(std::vector<std::string> argv, std::vector<std::string> env = {}) {
    Launch how;
    how.argv = std::move(argv);
    how.env = std::move(env);
    // The shim comes first, even before a sanitizer's runtime.
    how.env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    return how;
}

TEST(StandardDescriptors, NoMessageLandsInAnOutputWhicheverWereClosed) {
    struct Case {
        const char* name;
        std::string source;
        bool linenoIsADirectory;
        Outcome expected;
    };
    // Expected values run status, message, snippet, lineno. In the first case the marker is on the
    // second line and the number expected is 1.
    const Case cases[] = {
        {"success", "a\n// B\nx\n// E\n", false, {0, "", "// ...\nx\n// ...\n", "1"}},
        {"a line too long",
         "a\n// B\nkept\n" + tooLong,
         false,
         {1, "snipcut: token too long\n", "// ...\nkept\n", "1"}},
        {"code.lineno cannot be created",
         "// B\n",
         true,
         {1, "open code.lineno: is a directory\n", "", std::nullopt}},
    };
    for (const Case& c : cases) {
        // Bit n of the mask closes descriptor n, so 5 closes 0 and 2 and leaves 1 open, while 0 is
        // the run with nothing closed. A new file takes the lowest free number, so with 2 closed
        // an output could become descriptor 2 and receive the message.
        for (int closed = 0; closed < 8; ++closed) {
            Launch how = tool(typical);
            for (int fd = 0; fd < 3; ++fd) {
                if ((closed & (1 << fd)) != 0) {
                    how.closed.push_back(fd);
                }
            }
            // A new directory for each mask keeps one run's outputs from passing for the next
            // one's.
            TempDir dir;
            writeFile(dir / "s.c", c.source);
            if (c.linenoIsADirectory) {
                mkdir((dir / "code.lineno").c_str(), 0777);
            }
            Outcome expected = c.expected;
            if ((closed & 4) != 0) {
                expected.message = ""; // nowhere to say it
            }
            Outcome got = runIn(dir, how);
            // The directory made above still stands under that name, so whatever was read there is
            // dropped to match the expected nullopt.
            if (c.linenoIsADirectory) {
                got.lineno = std::nullopt;
            }
            EXPECT_EQ(got, expected) << c.name << ", closed mask " << closed;
        }
    }
}

TEST(BrokenPipe, StandardErrorWithoutReaderChangesNoStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"-start", "B", "-end", "E", "-file", "s.c"}, 0},
        {{"-file", "missing.c"}, 1},
        {{"-start", "B", "-file", "long.c"}, 1},
        {{"-h"}, 2},
        {{"-x"}, 2},
    };
    TempDir dir;
    writeFile(dir / "s.c", "// B\nx\n// E\n");
    writeFile(dir / "long.c", "// B\n" + tooLong);
    // The cases share one directory; leftover outputs do no harm because only the status is
    // compared.
    for (const Case& c : cases) {
        Launch how = tool({binary});
        how.brokenStandardError = true;
        how.argv.insert(how.argv.end(), c.args.begin(), c.args.end());
        how.cwd = dir.path.string();
        EXPECT_EQ(launch(how).status, c.status) << c.args.back();
    }
}

#if defined(SNIPCUT_IO_SHIM)
Outcome runOn(const std::string& source, Launch how) {
    TempDir dir;
    writeFile(dir / "s.c", source);
    return runIn(dir, std::move(how));
}

TEST(BrokenPipe, AnOutputWithoutReaderIsAFailedWrite) {
    // The macro must expand to a string literal, since it is joined to "LD_PRELOAD=" by adjacency.
    Launch how = tool(typical, {"LD_PRELOAD=" SNIPCUT_IO_SHIM, "IO_SHIM=epipe"});
    EXPECT_EQ(runOn("// B\nx\n// E\n", how),
              (Outcome{1, "write code.lineno: broken pipe\n", "", ""}));
    // Without a marker there is nothing to write, so the failing write never comes up and the
    // status stays 0.
    EXPECT_EQ(runOn("nothing\n", how), (Outcome{0, "", "", ""}));
}

TEST(ShortAndInterruptedCalls, LeaveTheOutputsAsACleanRunDoes) {
    const std::vector<std::string> modes = {"one", "random:1", "random:2", "random:3", "eintr"};
    for (const Source& source : testing_helpers::runSources) {
        // The baseline runs without the shim, and a source that ends in an error must give the
        // same status and message in each mode too.
        Outcome clean = runOn(source.bytes, tool(typical));
        for (const std::string& mode : modes) {
            Launch how = tool(typical, {"LD_PRELOAD=" SNIPCUT_IO_SHIM, "IO_SHIM=" + mode});
            EXPECT_EQ(runOn(source.bytes, how), clean) << source.name << " under " << mode;
        }
    }
}
#endif

} // namespace
