// snipcut-excerpts from outside: what it prints, writes and says.
#include "run_tool.hpp"

#include <gtest/gtest.h>

using testing_helpers::Launch;
using testing_helpers::launch;
using testing_helpers::readFile;
using testing_helpers::Result;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

// The build supplies the path as a macro, and runs use it as argv[0].
const std::string tool = SNIPCUT_EXCERPTS_BINARY;
const std::string usage = "Try 'snipcut-excerpts --help'.\n";
const std::string source = "x\n\t// A\n\tone\n\t// B\n\t// A\n\ttwo\n";

TEST(SnipcutExcerpts, PrintsWritesAndSays) {
    // One command line with its exact status, output and errors. A file whose bytes are given as
    // "(absent)" must not exist after the run.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out, err;
        std::map<std::string, std::string> files; // in the directory of the run
    };
    const std::string index = "snipcut-excerpts 1\nexcerpt 2 1 3 1\nexcerpt 5 4 5 0\nend\n";
    const std::string json =
        "{\"source\": \"s.c\", \"start\": \"A\", \"end\": \"B\", \"lineno\": 1, \"excerpts\": "
        "[{\"line\": 2, \"lines\": 3, \"closed\": true, \"text\": "
        "\"\\t// ...\\n\\tone\\n\\t// ...\\n\"}, {\"line\": 5, \"lines\": 2, \"closed\": false, "
        "\"text\": \"\\t// ...\\n\\ttwo\\n\"}]}\n";
    // With --no-markers an excerpt begins at its first text line, so the index has 3 and 6 where
    // it otherwise has 2 and 5. Failed cuts give status 1 and appear as an error line inside the
    // index when one is printed, on standard error otherwise; usage errors give 2 and print no
    // index.
    const Row rows[] = {
        {"JSON", {"s.c", "A", "B"}, 0, json, "", {}},
        {"into a directory made with its parents",
         {"--into", "run/a", "s.c", "A", "B"},
         0,
         index,
         "",
         {{"run/a/code.snippet", "\t// ...\n\tone\n\t// ...\n\t// ...\n\ttwo\n"},
          {"run/a/code.lineno", "1"},
          {"run/a/excerpts", index}}},
        {"both",
         {"--into=run", "--json", "s.c", "A", "B"},
         0,
         index + json,
         "",
         {{"run/excerpts", index}}},
        {"shaped",
         {"--into", "run", "--no-markers", "--dedent", "--tab-size=4", "s.c", "A", "B"},
         0,
         "snipcut-excerpts 1\nexcerpt 3 1 1 1\nexcerpt 6 2 2 0\nend\n",
         "",
         {{"run/code.snippet", "one\ntwo\n"}, {"run/code.lineno", "1"}}},
        {"strict",
         {"--into", "run", "--strict", "s.c", "A", "B"},
         1,
         "snipcut-excerpts 1\nerror s.c:5: no end marker line // B after this start marker\nend\n",
         "",
         {}},
        {"no excerpt",
         {"s.c", "Q", "B"},
         0,
         "{\"source\": \"s.c\", \"start\": \"Q\", \"end\": \"B\", \"lineno\": null, \"excerpts\": "
         "[]}\n",
         "",
         {}},
        {"a missing source",
         {"--into", "run", "nosuch.c", "A", "B"},
         1,
         "snipcut-excerpts 1\nerror open nosuch.c: no such file or directory\nend\n",
         "",
         {{"run/code.snippet", ""}}},
        {"a directory it cannot make",
         {"--into", "s.c/run", "s.c", "A", "B"},
         1,
         "snipcut-excerpts 1\nerror mkdir s.c/run: " + testing_helpers::reasonText(ENOTDIR) +
             "\nend\n",
         "",
         {}},
        {"the index and the text",
         {"--with-text", "--no-markers", "s.c", "A", "B"},
         0,
         "snipcut-excerpts 1\nexcerpt 3 1 1 1\nexcerpt 6 2 2 0\nend\n\tone\n\ttwo\n",
         "",
         {}},
        {"the index with a failure",
         {"--with-text", "nosuch.c", "A", "B"},
         1,
         "snipcut-excerpts 1\nerror open nosuch.c: no such file or directory\nend\n",
         "",
         {}},
        {"-- ends the options",
         {"--", "-s.c", "A", "B"},
         1,
         "",
         "open -s.c: no such file or directory\n",
         {}},
        {"too few words",
         {"s.c", "A"},
         2,
         "",
         "snipcut-excerpts: give SOURCE, START and END, not 2 words\n" + usage,
         {}},
        {"an unknown option",
         {"--dednet", "s.c", "A", "B"},
         2,
         "",
         "snipcut-excerpts: unknown option --dednet\n" + usage,
         {}},
        {"a value missing",
         {"s.c", "A", "B", "--into"},
         2,
         "",
         "snipcut-excerpts: option --into needs a value\n" + usage,
         {}},
        {"a bad tab size",
         {"--tab-size", "0", "s.c", "A", "B"},
         2,
         "",
         "snipcut-excerpts: --tab-size takes a number from 1 to 64, not '0'\n" + usage,
         {}},
        {"version", {"--version"}, 0, "snipcut-excerpts " SNIPCUT_VERSION "\n", "", {}},
        {"a server over a directory",
         {"--serve", "."},
         1,
         "",
         "snipcut-excerpts: mkfifo .: " + testing_helpers::reasonText(EEXIST) + "\n",
         {{"s.c", source}}},
        {"a server with words",
         {"--serve", "f", "s.c"},
         2,
         "",
         "snipcut-excerpts: --serve takes no other word\n" + usage,
         {{"f", "(absent)"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with a directory that holds nothing but s.c, so a file found afterwards
        // came from that row's run.
        TempDir dir;
        writeFile(dir / "s.c", source);
        Launch how;
        how.argv = {tool};
        how.argv.insert(how.argv.end(), row.args.begin(), row.args.end());
        how.cwd = dir.path.string();
        Result r = launch(how);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
        for (const auto& [name, bytes] : row.files) {
            // The replacement text serves both ways: it makes a missing file show in the message,
            // and it matches a row that expects the file to be absent.
            EXPECT_EQ(readFile(dir / name).value_or("(absent)"), bytes) << name;
        }
    }
}

// A run over an older one replaces all three files; its index never outlives it.
TEST(SnipcutExcerpts, AFailedRunLeavesNoIndexBehind) {
    TempDir dir;
    writeFile(dir / "s.c", source);
    Launch how;
    // The same launch is used twice; the first run has to succeed so that an index exists for the
    // second to remove.
    how.argv = {tool, "--into", "run", "s.c", "A", "B"};
    how.cwd = dir.path.string();
    ASSERT_EQ(launch(how).status, 0);
    // Puts a directory where code.lineno was, so that the second run fails with EISDIR after it
    // has begun to replace the older files.
    std::filesystem::create_directory(dir.path / "run/code.lineno.d");
    std::filesystem::remove(dir.path / "run/code.lineno");
    std::filesystem::rename(dir.path / "run/code.lineno.d", dir.path / "run/code.lineno");
    Result r = launch(how);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "snipcut-excerpts 1\nerror open run/code.lineno: " +
                         testing_helpers::reasonText(EISDIR) + "\nend\n");
    // An index left from the first run would describe excerpts that the other two files no longer
    // hold.
    EXPECT_FALSE(readFile(dir / "run/excerpts"));
}

// The tidy removes the runs that the build no longer names, and nothing it did not make.
TEST(SnipcutExcerpts, TidiesOnlyItsOwnRuns) {
    TempDir dir;
    writeFile(dir / "s.c", source);
    // Runs the tool in the test's directory, so the relative names in the arguments below all
    // start from there.
    auto run = [&](std::vector<std::string> args) {
        Launch how;
        how.argv = {tool};
        how.argv.insert(how.argv.end(), args.begin(), args.end());
        how.cwd = dir.path.string();
        return launch(how);
    };
    // Five genuine runs: one named whole in the keep file, one named nowhere, one with a foreign
    // file added, and two that test the prefix entry from both sides.
    for (const char* name : {"kept", "gone", "holds-more", "listing-old", "listing2-old"}) {
        ASSERT_EQ(run({"--into", std::string("root/") + name, "s.c", "A", "B"}).status, 0);
    }
    // The directory cannot go while this file is in it, yet the tool's own files must: below, the
    // index is gone and this file is unchanged.
    writeFile(dir / "root/holds-more/mine.txt", "a user's file");
    // Has a file with one of the tool's names but no index, and must be left as it is.
    std::filesystem::create_directories(dir.path / "root/not-a-run");
    writeFile(dir / "root/not-a-run/code.snippet", "not ours");
    writeFile(dir / "root/stray", "a file");
    // A link to a run elsewhere is not followed.
    ASSERT_EQ(run({"--into", "elsewhere/run", "s.c", "A", "B"}).status, 0);
    // No entry of the keep file names the link, so it survives because it is a link, and the run
    // it points to must keep its index as well.
    std::filesystem::create_directory_symlink(dir.path / "elsewhere/run", dir.path / "root/link");
    // The keep file lies beside the root, not in it. "kept" names a run, while "listing-" stands
    // for all names that start so: "listing-old" matches, "listing2-old" has a "2" where the dash
    // should be and is removed.
    writeFile(dir / "root.keep", "kept\nlisting-\n");
    Result r = run({"--tidy", "root"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readFile(dir / "root/kept/excerpts"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "root/gone"));
    EXPECT_TRUE(readFile(dir / "root/listing-old/excerpts")) << "kept by its listing's prefix";
    EXPECT_FALSE(std::filesystem::exists(dir.path / "root/listing2-old"));
    EXPECT_EQ(readFile(dir / "root/holds-more/mine.txt"), "a user's file");
    // Shows that the run was tidied in part, as opposed to being passed over for the user's file.
    EXPECT_FALSE(readFile(dir / "root/holds-more/excerpts"));
    EXPECT_EQ(readFile(dir / "root/not-a-run/code.snippet"), "not ours");
    EXPECT_EQ(readFile(dir / "root/stray"), "a file");
    EXPECT_TRUE(readFile(dir / "elsewhere/run/excerpts"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "root/link"));
    // A root that is a link is left alone, and a missing one is nothing to tidy.
    std::filesystem::create_directory_symlink(dir.path / "elsewhere", dir.path / "linked");
    // Refusing is an error with status 1, unlike the link inside the root, which is passed over
    // with status 0.
    r = run({"--tidy", "linked"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "snipcut-excerpts: linked is a symbolic link, which the tidy does not follow\n");
    EXPECT_TRUE(readFile(dir / "elsewhere/run/excerpts"));
    EXPECT_EQ(run({"--tidy", "nosuch"}).status, 0);
}

TEST(SnipcutExcerpts, HelpIsTheUsage) {
    Launch how;
    how.argv = {tool, "--help"};
    // Help needs no source and writes nothing, so any directory will do. The text must come on
    // standard output with status 0, whereas usage errors go to standard error with 2.
    how.cwd = "/";
    Result r = launch(how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Usage: snipcut-excerpts [OPTION]... SOURCE START END\n"
              "       snipcut-excerpts --tidy ROOT\n"
              "       snipcut-excerpts --serve FIFO\n"
              "Cuts every excerpt of SOURCE between the lines // START and // END, as snipcut "
              "does,\n"
              "reading SOURCE once, and tells where each one lies.\n"
              "\n"
              "  --into DIR      write code.snippet and code.lineno as snipcut does, and the "
              "index\n"
              "                  'excerpts', into DIR (made when missing); print the index\n"
              "  --with-text     print the index, then the excerpts' text as code.snippet holds "
              "it\n"
              "  --json          print the excerpts as JSON (what is printed without --into and\n"
              "                  --with-text)\n"
              "  --dedent        remove the indentation that each excerpt's lines share\n"
              "  --tab-size N    the tab stops that --dedent expands tabs to (8)\n"
              "  --no-markers    leave out each excerpt's two // ... lines\n"
              "  --strict        an excerpt whose end marker never comes is an error\n"
              "  --kpsewhich     find a SOURCE without a directory as TeX does, when TEXINPUTS "
              "is set\n"
              "  --tidy ROOT     remove the run directories in ROOT that ROOT.keep does not "
              "name\n"
              "  --serve FIFO    make FIFO and run what is written to it: the words of a run, a "
              "line\n"
              "                  each, then an empty line; after each, print 'snipcut-excerpts "
              "ready'\n"
              "  --help          show this help\n"
              "  --version       show the version\n"
              "\n"
              "A failed cut is told in the index where one is printed, on standard error "
              "otherwise.\n"
              "Exit status: 0 done, 1 the source could not be cut (snipcut's message), 2 a usage "
              "error.\n");
}

// A server started as TeX starts one: its output and errors one pipe, read a line at a time.
struct Server {
    // The stream comes from popen and has to be closed with pclose, which end does; after that
    // neither line nor end may be called again.
    FILE* out;
    pid_t pid;
    // Waits for the next line and returns it with its newline. An empty string therefore cannot be
    // an empty line: it means that the server closed its output.
    std::string line() const {
        char buffer[4096];
        return fgets(buffer, sizeof buffer, out) != nullptr ? buffer : "";
    }
    // Waits for the process to finish and gives its exit status, or -1 when it did not exit by
    // itself, as after a signal.
    int end() const {
        int status = pclose(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The tool as a shell starts it, through the emulator of a cross-build.
std::string toolCommand() {
    return testing_helpers::emulator.empty() ? tool
                                             : std::string(testing_helpers::emulator) + " " + tool;
}

// The shell prints its own process id and then turns into the server through exec, which keeps the
// id, so a signal sent to that number reaches the server and not a shell around it. The single
// quotes hold as long as the path contains none.
Server serveIn(const TempDir& dir, const std::string& fifo) {
    std::string command = "cd '" + dir.path.string() + "' && echo $$ && exec " + toolCommand() +
                          " --serve " + fifo + " 2>&1";
    Server server{popen(command.c_str(), "r"), 0};
    // Takes the id line off the stream, so the next call of line returns the server's own
    // greeting.
    server.pid = std::stoi(server.line());
    return server;
}

void ask(const std::string& fifo, const std::string& request) {
    // Without waiting: a server that is gone fails the test instead of holding it.
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << fifo;
    // The whole request goes in one write; a short count would mean that the server got part of
    // it.
    EXPECT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    close(fd);
}

// Each request is the words of a run; its directories are found from the FIFO's, the source
// from the working directory. The FIFO goes with the server.
TEST(SnipcutExcerpts, ServesRequestsWrittenToItsFifo) {
    struct Row {
        const char* name;
        std::string request, answer;
    };
    const std::string ready = "snipcut-excerpts ready\n";
    // Each answer ends with the ready line, errors included, which is how a client knows that it
    // is complete. The second row's "run" is relative to the FIFO's directory and becomes sub/run,
    // while s.c is found in the working directory.
    const Row rows[] = {
        {"a greeting", "hello\n\n", ready},
        {"a cut into a directory beside the FIFO", "--into\nrun\n--\ns.c\nA\nB\n\n",
         "snipcut-excerpts 1\nexcerpt 2 1 3 1\nexcerpt 5 4 5 0\nend\n" + ready},
        {"two requests in one write", "hello\n\n--into\nnone\ns.c\nQ\nB\n\n",
         ready + "snipcut-excerpts 1\nend\n" + ready},
        {"a usage error", "s.c\n\n",
         "snipcut-excerpts: give SOURCE, START and END, not 1 words\n" + usage + ready},
        {"a server asked for", "--serve\nother\n\n",
         "snipcut-excerpts: a request cannot ask for --serve\n" + usage + ready},
    };
    TempDir dir;
    writeFile(dir / "s.c", source);
    std::filesystem::create_directory(dir.path / "sub");
    // What a client wrote there once it found its server gone.
    writeFile(dir / "sub/s.fifo", "hello\n\n");
    Server server = serveIn(dir, "sub/s.fifo");
    ASSERT_EQ(server.line(), "snipcut-excerpts serve 1\n");
    // An interrupt at the terminal reaches TeX and the server alike; TeX may go on.
    kill(server.pid, SIGINT);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ask(dir / "sub/s.fifo", row.request);
        std::string answer;
        // The server stays open between requests, so there is no end of file to read up to. Lines
        // are read until the expected length is reached; an empty one means that the server has
        // gone and ends the test.
        while (answer.size() < row.answer.size()) {
            std::string line = server.line();
            ASSERT_FALSE(line.empty()) << answer;
            answer += line;
        }
        EXPECT_EQ(answer, row.answer);
    }
    EXPECT_EQ(readFile(dir / "sub/run/code.lineno").value_or("(absent)"), "1");
    // The word "quit" gets no ready line: the output just closes, the status is 0 and the FIFO is
    // removed.
    ask(dir / "sub/s.fifo", "quit\n\n");
    EXPECT_EQ(server.line(), "");
    EXPECT_EQ(server.end(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "sub/s.fifo"));
}

// A client that writes elsewhere, or is gone, leaves no server and no FIFO behind.
TEST(SnipcutExcerpts, ServesNobodyForLong) {
    TempDir dir;
    // Nothing is sent to this server, so the second read below blocks until it gives up of its own
    // accord, with a message and status 1.
    Server unasked = serveIn(dir, "s.fifo");
    ASSERT_EQ(unasked.line(), "snipcut-excerpts serve 1\n");
    EXPECT_EQ(unasked.line(), "snipcut-excerpts: no request came to s.fifo\n");
    EXPECT_EQ(unasked.end(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "s.fifo"));

    // A kill takes the FIFO along, so that TeX's next open of it cannot wait for ever.
    Server killed = serveIn(dir, "k.fifo");
    ASSERT_EQ(killed.line(), "snipcut-excerpts serve 1\n");
    // A request is answered first, so the kill meets a server that is already in use, not one
    // still waiting for its first client.
    ask(dir / "k.fifo", "hello\n\n");
    EXPECT_EQ(killed.line(), "snipcut-excerpts ready\n");
    kill(killed.pid, SIGTERM);
    EXPECT_EQ(killed.line(), "");
    // The -1 shows that the process still ended by the signal, although it removed the FIFO
    // beforehand.
    EXPECT_EQ(killed.end(), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "k.fifo"));

    // The server's parent is a shell that greets it and goes.
    std::string command = "cd '" + dir.path.string() + "' && { " + toolCommand() +
                          " --serve t.fifo >out 2>&1 & while [ ! -p t.fifo ]; do sleep 0.01; "
                          "done; printf 'hello\\n\\n' >t.fifo; sleep 0.2; }";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The server notices on its own schedule that its parent has gone, so the FIFO is polled for
    // up to 100 times 50 milliseconds, 5 seconds in all, and the wait ends as soon as it
    // disappears.
    for (int tries = 0; tries < 100 && std::filesystem::exists(dir.path / "t.fifo"); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path / "t.fifo"));
    // The greeting was answered, and the server then left without a further message.
    EXPECT_EQ(readFile(dir / "out").value_or("(absent)"),
              "snipcut-excerpts serve 1\nsnipcut-excerpts ready\n");
}

} // namespace
