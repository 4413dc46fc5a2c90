// snipcut-md from outside: its statuses and messages, and what it does to the files.
#include "run_tool.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>

using testing_helpers::Launch;
using testing_helpers::launch;
using testing_helpers::readFile;
using testing_helpers::Result;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

const std::string tool = SNIPCUT_MD_BINARY;
const std::string source = "x\n// A\none\n// B\n";
const std::string current = "# t\n\n```c snipcut=\"s.c A B\"\n// ...\none\n// ...\n```\n";
// Differs from `current` only in "uno" for "one", so both have the same number of bytes and a
// comparison of sizes alone would not tell them apart.
const std::string stale = "# t\n\n```c snipcut=\"s.c A B\"\n// ...\nuno\n// ...\n```\n";

// Runs the tool with `dir` as its working directory, so relative names in `args` and the names in
// its messages need no path. Tests that set standard input, closed descriptors, the environment or
// a tracer fill in their own Launch instead.
Result run(const TempDir& dir, std::vector<std::string> args) {
    Launch how;
    how.argv = {tool};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.cwd = dir.path.string();
    return launch(how);
}

// A standard output where every write fails is a failed run, said on standard error, and
// leaves the files as they were.
TEST(SnipcutMd, AFullStandardOutputFails) {
    // Each of these has something to print: the filtered document, a diff, the help or the
    // version. The --check run prints only because a.md is stale ("old" against the source's
    // "new"); with a current document it would write nothing and meet no error.
    const std::vector<std::string> runs[] = {{"-"}, {"--check", "a.md"}, {"--help"}, {"--version"}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        TempDir dir;
        writeFile(dir / "s.c", "// A\nnew\n// B\n");
        const std::string doc = "```c snipcut=\"s.c A B\"\nold\n```\n";
        writeFile(dir / "a.md", doc);
        Launch how;
        how.argv = {tool};
        how.argv.insert(how.argv.end(), args.begin(), args.end());
        how.cwd = dir.path.string();
        how.input = doc;
        how.fullStandardOutput = true;
        Result r = launch(how);
        // Also for --check, where the stale document alone would give 1: the failed write outranks
        // it.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("snipcut-md: write standard output: " +
                             testing_helpers::reasonText(ENOSPC) + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(readFile(dir / "a.md"), doc);
    }
}

// A run brings a stale file up to date unless it is asked for something else, whatever the
// options beside, and with standard input closed too.
TEST(SnipcutMd, UpdatesWhenAskedAndOnlyThen) {
    struct Row {
        std::vector<std::string> args;
        // Descriptors the tool starts without. With 0 closed, the next file opened gets number 0,
        // since POSIX hands out the lowest free one, so the row catches code that takes 0 for "no
        // file" or for standard input.
        std::vector<int> closed;
        int status;
        bool updated;
    };
    // In the last two rows a.md comes before --help or --version, and is still left alone: the
    // option decides wherever it stands.
    const Row rows[] = {
        {{"a.md"}, {}, 0, true},
        {{"--strict", "a.md"}, {}, 0, true},
        {{"a.md"}, {0}, 0, true},
        {{"--check", "a.md"}, {}, 1, false},
        {{"a.md", "--help"}, {}, 0, false},
        {{"a.md", "--version"}, {}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.back() + (row.closed.empty() ? "" : ", standard input closed"));
        TempDir dir;
        writeFile(dir / "s.c", source);
        writeFile(dir / "a.md", stale);
        Launch how;
        how.argv = {tool};
        how.argv.insert(how.argv.end(), row.args.begin(), row.args.end());
        how.cwd = dir.path.string();
        how.closed = row.closed;
        Result r = launch(how);
        EXPECT_EQ(r.status, row.status) << r.err;
        // Asks only whether the bytes changed, which is enough to tell an update from none; the
        // exact new bytes are compared in other tests.
        EXPECT_EQ(readFile(dir / "a.md") != stale, row.updated);
    }
}

TEST(SnipcutMd, StatusesAndWhatItSays) {
    struct Row {
        const char* name;
        std::string doc;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const std::string usage = "Try 'snipcut-md --help'.\n";
    const std::string staleDiff = "--- a/a.md\n+++ b/a.md\n@@ -1,7 +1,7 @@\n # t\n \n"
                                  " ```c snipcut=\"s.c A B\"\n // ...\n-uno\n+one\n // ...\n ```\n";
    const Row rows[] = {
        {"current", current, {"--check", "a.md"}, 0, "", ""},
        {"stale",
         stale,
         {"--check", "a.md"},
         1,
         staleDiff,
         "a.md:3: the excerpt of s.c between // A and // B is out of date\n"},
        {"an error",
         "```c snipcut=\"nosuch.c A B\"\n```\n",
         {"--check", "a.md"},
         2,
         "",
         "a.md:1: open nosuch.c: no such file or directory\n"},
        {"an error wins over a stale block",
         stale,
         {"--check", "a.md", "b.md"},
         2,
         staleDiff,
         "a.md:3: the excerpt of s.c between // A and // B is out of date\n"
         "b.md:1: the block has no closing fence\n"},
        {"a missing file",
         current,
         {"--check", "nosuch.md"},
         2,
         "",
         "snipcut-md: open nosuch.md: no such file or directory\n"},
        {"-- ends options", current, {"--check", "--", "-x.md"}, 0, "", ""},
        {"an unknown option",
         current,
         {"--chek", "a.md"},
         2,
         "",
         "snipcut-md: unknown option --chek\n" + usage},
        {"no file", current, {"--check"}, 2, "", "snipcut-md: no file given\n" + usage},
        {"version", current, {"--version"}, 0, "snipcut-md " SNIPCUT_VERSION "\n", ""},
        {"an end word that never comes warns",
         "```c snipcut=\"s.c A Z\"\n// ...\none\n// B\n```\n",
         {"--check", "a.md"},
         0,
         "",
         "a.md:1: warning: no end marker // Z follows the excerpt of s.c that starts at its line "
         "2: it runs to the end of the file\n"},
        {"and with --strict fails",
         "```c snipcut=\"s.c A Z\"\n// ...\none\n// B\n```\n",
         {"--check", "--strict", "a.md"},
         2,
         "",
         "a.md:1: no end marker // Z follows the excerpt of s.c that starts at its line 2: it "
         "runs to the end of the file\n"},
    };
    for (const Row& row : rows) {
        TempDir dir;
        writeFile(dir / "s.c", source);
        writeFile(dir / "a.md", row.doc);
        writeFile(dir / "-x.md", row.doc);
        writeFile(dir / "b.md", "```c snipcut=\"s.c A B\"\n");
        Result r = run(dir, row.args);
        EXPECT_EQ(r.status, row.status) << row.name << "\n" << r.err;
        EXPECT_EQ(r.err, row.err) << row.name;
        EXPECT_EQ(r.out, row.out) << row.name;
        EXPECT_EQ(readFile(dir / "a.md"), row.doc) << row.name << ": --check changes nothing";
    }
    TempDir dir;
    Result help = run(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out,
              "Usage: snipcut-md [--check] [--strict] [--] FILE|DIRECTORY|-...\n"
              "Fills each fenced code block of the Markdown FILEs that the line before it names,\n"
              "[//]: # (snipcut SOURCE START END), or whose info string holds\n"
              "snipcut=\"SOURCE START END\", with the excerpt snipcut cuts for it (SOURCE "
              "relative to\n"
              "the file's directory). Files already current are not written. A DIRECTORY "
              "stands for\n"
              "its *.md and *.markdown files (not in .git, nor what git ignores); - reads "
              "standard\n"
              "input and writes the result to standard output.\n"
              "\n"
              "  --check    change nothing; name each block that is out of date, print the diff\n"
              "             that mends them (for git apply or patch -p1), and exit 1\n"
              "  --strict   an excerpt whose end marker never comes is an error, not a warning\n"
              "  --help     show this help\n"
              "  --version  show the version\n"
              "\n"
              "Exit status: 0 current (or brought up to date), 1 out of date (--check), 2 an "
              "error.\n");
}

// Directories stand for their Markdown files; every file is worked on once.
TEST(SnipcutMd, TakesDirectoriesAndEachFileOnce) {
    // The block is empty, so --check finds it out of date. Sources are found from the document's
    // own directory: "../s.c" from docs, and "../../s.c" for the document in docs/sub.
    const std::string block = "```c snipcut=\"../s.c A B\"\n```\n";
    const std::string filled = "```c snipcut=\"../s.c A B\"\n// ...\none\n// ...\n```\n";
    for (bool git : {false, true}) {
        SCOPED_TRACE(git ? "in a git work tree" : "without git");
        TempDir dir;
        writeFile(dir / "s.c", source);
        std::filesystem::create_directories(dir.path / "docs/sub");
        // Without git this is a plain directory holding no repository, so c.md must be passed over
        // for the directory's name alone.
        std::filesystem::create_directories(dir.path / "docs/.git");
        writeFile(dir / "docs/a.md", block);
        writeFile(dir / "docs/sub/b.markdown", "```c snipcut=\"../../s.c A B\"\n```\n");
        writeFile(dir / "docs/.git/c.md", block);
        writeFile(dir / "docs/notes.txt", block);
        writeFile(dir / "docs/ignored.md", block);
        // The upper-case ending counts as Markdown too: this file is expected among the ones named
        // below.
        writeFile(dir / "docs/UPPER.MD", block);
        // Neither is read: a FIFO would hold the run, and a link to nothing is told.
        ASSERT_EQ(mkfifo((dir / "docs/fifo.md").c_str(), 0600), 0);
        std::filesystem::create_symlink("nowhere.md", dir.path / "docs/gone.md");
        if (git) {
            writeFile(dir / "docs/.gitignore", "ignored.md\n");
            // The plain .git goes first so that git init makes the repository from nothing; c.md
            // is put back into the real one afterwards.
            std::filesystem::remove_all(dir.path / "docs/.git");
            Launch init;
            init.argv = {"/usr/bin/git", "init", "-q", "docs"};
            init.cwd = dir.path.string();
            if (access("/usr/bin/git", X_OK) != 0 || launch(init).status != 0) {
                // Ends the whole test, but the round without git came first and has been checked
                // by then.
                GTEST_SKIP() << "needs git";
            }
            writeFile(dir / "docs/.git/c.md", block);
        }
        // A directory's trailing slash makes no second slash in the names.
        Result r = run(dir, {"--check", "docs/", "docs/a.md", "./docs/a.md"});
        EXPECT_EQ(r.status, 1);
        std::string named =
            "docs/a.md:1: the excerpt of ../s.c between // A and // B is out of date\n";
        // The first and the last match are at the same place when there is one match, but also
        // when there is none, as both searches then give npos. The next check rules that out.
        EXPECT_EQ(r.err.find(named), r.err.rfind(named)) << "named once: " << r.err;
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("docs/sub/b.markdown:1:"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(".git/c.md"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("notes.txt"), std::string::npos) << r.err;
        // The ignored file must be named exactly when git is not there to ignore it: found with
        // `git` false, not found with `git` true.
        EXPECT_EQ(r.err.find("ignored.md") != std::string::npos, !git) << r.err;
        EXPECT_NE(r.err.find("docs/UPPER.MD:1:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("snipcut-md: warning: docs/gone.md is a link to nothing: skipped\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("fifo.md"), std::string::npos) << r.err;
        // The dangling link and the FIFO are still in docs, so this also shows that neither makes
        // an update fail.
        EXPECT_EQ(run(dir, {"docs"}).status, 0);
        EXPECT_EQ(readFile(dir / "docs/a.md"), filled);
        EXPECT_EQ(readFile(dir / "docs/.git/c.md"), block);
    }
}

// A diff names each file as patch -p1 and git apply find it from the working directory, as
// git names it; one outside it gets no diff, and a file that is none is no document.
TEST(SnipcutMd, NamesItsDiffsAsPatchFindsThem) {
    // The two names can differ: messages repeat `arg` as it was given, while the diff's header
    // uses the path from the working directory, so "sub/../a.md" is said as such but gives "---
    // a/a.md".
    struct Row {
        const char* name;
        std::string doc; // where the stale document is
        std::string cwd; // where the run is, under the test's directory
        std::string arg; // how the run names the document
        int status;
        std::string head, err; // the diff's first line, and what is said
    };
    TempDir dir;
    const std::string said = ":3: the excerpt of s.c between // A and // B is out of date\n";
    // The name with a blank has a tab after it in the header, which marks where the name ends. The
    // last row still has status 1: the block is out of date even though no diff can be printed for
    // it.
    const Row rows[] = {
        {"with ./", "a.md", "", "./a.md", 1, "--- a/a.md\n", "./a.md" + said},
        {"through ..", "a.md", "", "sub/../a.md", 1, "--- a/a.md\n", "sub/../a.md" + said},
        {"absolute", "a.md", "", dir.path.string() + "/a.md", 1, "--- a/a.md\n",
         dir.path.string() + "/a.md" + said},
        {"with a blank", "my doc.md", "", "my doc.md", 1, "--- a/my doc.md\t\n",
         "my doc.md" + said},
        {"outside the working directory", "a.md", "sub", "../a.md", 1, "",
         "../a.md" + said +
             "snipcut-md: ../a.md lies outside the working directory: no diff of it is printed, "
             "which patch -p1 would apply here\n"},
    };
    // Has to exist for the name "sub/../a.md", which the system resolves by passing through it,
    // and is the working directory of the last row.
    std::filesystem::create_directory(dir.path / "sub");
    writeFile(dir / "s.c", source);
    writeFile(dir / "sub/s.c", source);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(dir / row.doc, stale);
        Launch how;
        how.argv = {tool, "--check", row.arg};
        // An empty `cwd` leaves the test's directory itself, with a slash at its end.
        how.cwd = (dir.path / row.cwd).string();
        Result r = launch(how);
        EXPECT_EQ(r.status, row.status);
        // When nothing was printed, find gives npos and adding 1 wraps it to 0, so the result is
        // the empty string that the last row expects.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), row.head);
        EXPECT_EQ(r.err, row.err);
    }
    // A FIFO named outright is an error, unlike one met in a directory, which is passed over
    // without a word. Reading it would block, as nothing writes to it.
    ASSERT_EQ(mkfifo((dir / "f.md").c_str(), 0600), 0);
    Result r = run(dir, {"--check", "f.md"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "snipcut-md: f.md is not a regular file\n");
}

// "-" reads standard input, finds relative sources from the working directory, and writes
// the result to standard output.
TEST(SnipcutMd, FiltersStandardInput) {
    TempDir dir;
    writeFile(dir / "s.c", source);
    Launch how;
    how.argv = {tool, "-"};
    how.cwd = dir.path.string();
    how.input = stale;
    Result r = launch(how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, current);
    // Only the input changes; the arguments and the directory are those of the first launch.
    how.input = current;
    r = launch(how);
    EXPECT_EQ(r.out, current) << "a current document comes out as it went in";
}

TEST(SnipcutMd, ReplacesOnlyWhatChangedAndKeepsLinksAndModes) {
    TempDir dir;
    writeFile(dir / "s.c", source);
    writeFile(dir / "a.md", stale);
    writeFile(dir / "kept.md", current);
    std::filesystem::create_directory(dir.path / "docs");
    writeFile(dir / "docs/real.md", "```c snipcut=\"../s.c A B\"\n```\n");
    ASSERT_EQ(symlink("docs/real.md", (dir / "link.md").c_str()), 0);
    chmod((dir / "a.md").c_str(), 0640);
    struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimes((dir / "kept.md").c_str(), old);

    Result r = run(dir, {"a.md", "kept.md", "link.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "a.md"), current);
    struct stat st {};
    stat((dir / "a.md").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the permission bits stay";
    stat((dir / "kept.md").c_str(), &st);
    EXPECT_EQ(st.st_mtime, 1000000000) << "a current file is not written";
    struct stat link {};
    lstat((dir / "link.md").c_str(), &link);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "a link stays a link";
    EXPECT_EQ(readFile(dir / "docs/real.md"),
              "```c snipcut=\"../s.c A B\"\n// ...\none\n// ...\n```\n");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "docs")) {
        entries += entry.path().filename() == "real.md" ? 0 : 1;
    }
    EXPECT_EQ(entries, 0u) << "no temporary file is left";

    // A hard link's other names keep the old text, and the run says so.
    writeFile(dir / "a.md", stale);
    ASSERT_EQ(::link((dir / "a.md").c_str(), (dir / "other.md").c_str()), 0);
    r = run(dir, {"a.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "snipcut-md: warning: a.md had 1 other hard link: that name keeps the old "
                     "text\n");
    EXPECT_EQ(readFile(dir / "a.md"), current);
    EXPECT_EQ(readFile(dir / "other.md"), stale);

    // An error in any file leaves every file as it was.
    writeFile(dir / "a.md", stale);
    writeFile(dir / "bad.md", "```c snipcut=\"s.c A\"\n```\n");
    r = run(dir, {"a.md", "bad.md"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(readFile(dir / "a.md"), stale);
}

// The second file's source is a FIFO, so that the test can edit a document while the run waits
// for it, both files read: an edit to either, of the same size too, stops the run, and every
// file stays as it is.
TEST(SnipcutMd, KeepsAnEditMadeDuringTheRun) {
    struct Row {
        const char* name;
        std::string file, edited;
    };
    std::string sameSize = stale;
    sameSize.replace(sameSize.find("uno"), 3, "UNO");
    std::string first = stale;
    first.replace(first.find("s.c"), 3, "t.c");
    std::string firstSameSize = sameSize;
    firstSameSize.replace(firstSameSize.find("s.c"), 3, "t.c");
    const Row rows[] = {
        {"a longer first file", "a.md", "edited\n" + first},
        {"the first file, its size kept", "a.md", firstSameSize},
        {"the second file, its size kept", "b.md", sameSize},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ASSERT_EQ(mkfifo((dir / "s.c").c_str(), 0600), 0);
        writeFile(dir / "t.c", source);
        writeFile(dir / "a.md", first);
        writeFile(dir / "b.md", stale);
        // The edit comes once the run opens the source, after it has read the files. A process
        // makes it, not a thread: a fork beside a thread blocked in a call can hang under an
        // emulator. One that the run never meets is ended, so nothing waits for ever.
        pid_t editor = fork();
        if (editor == 0) {
            int fd = open((dir / "s.c").c_str(), O_WRONLY);
            writeFile(dir / row.file, row.edited);
            (void)!write(fd, source.data(), source.size());
            _exit(0);
        }
        ASSERT_GT(editor, 0);
        Result r = run(dir, {"a.md", "b.md"});
        int status = 0;
        if (waitpid(editor, &status, WNOHANG) == 0) {
            kill(editor, SIGKILL);
            waitpid(editor, &status, 0);
        }
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "snipcut-md: " + row.file + " changed since it was read: run again\n");
        for (const char* file : {"a.md", "b.md"}) {
            std::string before = std::string(file) == "a.md" ? first : stale;
            EXPECT_EQ(readFile(dir / file), file == row.file ? row.edited : before) << file;
        }
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            ++entries;
        }
        EXPECT_EQ(entries, 4u) << "only s.c, t.c, a.md and b.md";
    }
}

// A document's access control list stays as it was: its named user keeps what it grants, and
// its owning group gains nothing from the mask; a document without one gains none from its
// directory's default list, which a new file inherits.
TEST(SnipcutMd, KeepsTheAccessControlList) {
    TempDir dir;
    std::filesystem::create_directory(dir / "d");
    writeFile(dir / "s.c", source);
    writeFile(dir / "a.md", stale);
    writeFile(dir / "d/b.md", "```c snipcut=\"../s.c A B\"\n```\n");
    chmod((dir / "d/b.md").c_str(), 0640);
    auto acl = [&dir](std::vector<std::string> argv) {
        Launch how;
        how.argv = std::move(argv);
        how.cwd = dir.path.string();
        return launch(how);
    };
    if (access("/usr/bin/setfacl", X_OK) != 0 ||
        acl({"/usr/bin/setfacl", "-m", "u:nobody:rw,g::r", "a.md"}).status != 0 ||
        acl({"/usr/bin/setfacl", "-d", "-m", "u:nobody:rwx", "d"}).status != 0) {
        GTEST_SKIP() << "needs setfacl (acl) and a file system with access control lists";
    }
    const char* const files[] = {"a.md", "d/b.md"};
    std::vector<std::string> before;
    for (const char* file : files) {
        before.push_back(acl({"/usr/bin/getfacl", "--omit-header", file}).out);
    }
    Result r = run(dir, {"a.md", "d/b.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir / "a.md"), current);
    EXPECT_EQ(readFile(dir / "d/b.md"), "```c snipcut=\"../s.c A B\"\n// ...\none\n// ...\n```\n");
    for (size_t i = 0; i < std::size(files); ++i) {
        EXPECT_EQ(acl({"/usr/bin/getfacl", "--omit-header", files[i]}).out, before[i]) << files[i];
    }
    EXPECT_NE(before[0].find("user:nobody:rw-"), std::string::npos) << before[0];
    EXPECT_EQ(before[1].find("nobody"), std::string::npos) << before[1];
    struct stat st {};
    stat((dir / "d/b.md").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640U);
}

// The owner and the group each stay as they were, the one changed without the other too.
TEST(SnipcutMd, KeepsTheOwnerAndGroup) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a file another owner";
    }
    // A file made by root belongs to user 0, so each pair needs something carried over: both ids,
    // then the group alone, then the owner alone.
    const std::pair<uid_t, gid_t> owners[] = {{65534, 65534}, {0, 65534}, {65534, 0}};
    for (auto [uid, gid] : owners) {
        SCOPED_TRACE(std::to_string(uid) + ":" + std::to_string(gid));
        TempDir dir;
        writeFile(dir / "s.c", source);
        writeFile(dir / "a.md", stale);
        ASSERT_EQ(chown((dir / "a.md").c_str(), uid, gid), 0);
        Result r = run(dir, {"a.md"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir / "a.md"), current);
        struct stat st {};
        stat((dir / "a.md").c_str(), &st);
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_gid, gid);
    }
}

// The process that runs `program` in `dir`, found in /proc; 0 when there is none.
pid_t processIn(const std::string& program, const std::string& dir) {
    // Entries of /proc that are no process have no such links and are passed over. "self" has
    // them, but they lead to the test's own program, so its name never reaches stoi.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code failed;
        auto exe = std::filesystem::read_symlink(entry.path() / "exe", failed);
        // Overwrites the error of the first call, which does no harm: a failed read leaves `exe`
        // empty, and that equals no program.
        auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", failed);
        // The links in /proc are resolved paths, so `program` is resolved here, while the caller
        // must pass `dir` already resolved. The program tells the tool from strace, which has the
        // same working directory; the directory tells this run from others of the tool.
        if (!failed && exe == std::filesystem::canonical(program) && cwd == dir) {
            return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
        }
    }
    return 0;
}

// A signal that comes while the new file stands beside the document waits until the document
// is replaced: the run then ends by it, and nothing is left beside the document.
TEST(SnipcutMd, ASignalLeavesNothingBeside) {
    if (!testing_helpers::emulator.empty() || access("/usr/bin/strace", X_OK) != 0 ||
        access("/proc/self/exe", R_OK) != 0) {
        GTEST_SKIP() << "needs strace and /proc, tracing the tool itself";
    }
    TempDir dir;
    writeFile(dir / "s.c", source);
    writeFile(dir / "a.md", stale);
    Launch how;
    // Holds the first fsync back for 1,000,000 microseconds, one second, on entry. The new file
    // exists by then and the rename is still to come, which gives the loop below time to find the
    // process and signal it.
    how.argv = {"/usr/bin/strace",
                "-qq",
                "-o",
                "/dev/null",
                "-e",
                "inject=fsync:delay_enter=1000000:when=1",
                tool,
                "a.md"};
    how.cwd = dir.path.string();
    how.env = {"ASAN_OPTIONS=detect_leaks=0"};
    Result r;
    // launch returns only when the run is over, so it needs a thread of its own while this one
    // sends the signal. `r` may be read only after the join.
    std::thread running([&] { r = launch(how); });
    bool signalled = false;
    std::string canonical = std::filesystem::canonical(dir.path).string();
    // Gives up after 500 waits of 10 ms, about five seconds, so a run in which no new file appears
    // fails instead of hanging.
    for (int tries = 0; tries < 500 && !signalled; ++tries) {
        bool beside = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            beside = beside || entry.path().filename().string().starts_with(".a.md.snipcut-md-");
        }
        // Looks for the process only once the new file is there: a signal sent before would end
        // the tool with nothing to clean up and prove nothing.
        pid_t pid = beside ? processIn(tool, canonical) : 0;
        // The test for a pid above 0 matters, as kill with 0 would signal the test's own process
        // group.
        signalled = pid > 0 && kill(pid, SIGTERM) == 0;
        if (!signalled) {
            usleep(10000);
        }
    }
    running.join();
    // Comes before the assertion on `signalled`: where tracing is refused the tool never runs, no
    // new file appears, and the test should be skipped, not failed.
    if (r.status == 1 && r.err.find("ptrace") != std::string::npos) {
        GTEST_SKIP() << "strace cannot trace here: " << r.err;
    }
    ASSERT_TRUE(signalled) << "no new file was seen beside a.md: " << r.err;
    // 128 + 15 = 143, the usual status for an end by SIGTERM. The document is nevertheless the new
    // one, since the signal took effect only after the rename.
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(readFile(dir / "a.md"), current);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "only s.c and a.md";
}

// Which call named `call` of an update of a.md, counted as strace counts them, is the first on
// the new file beside it; 1 when none is seen.
int firstCallOnNewFile(const std::string& call) {
    TempDir dir;
    writeFile(dir / "s.c", source);
    writeFile(dir / "a.md", stale);
    Launch how;
    // With -y strace prints the path behind each descriptor, so that a write or fsync, which is
    // given only a number, can be matched to the new file by name.
    how.argv = {"/usr/bin/strace", "-qq", "-y",  "-o", dir / "trace", "-e",
                "trace=" + call,   tool,  "a.md"};
    how.cwd = dir.path.string();
    how.env = {"ASAN_OPTIONS=detect_leaks=0"};
    launch(how);
    std::istringstream trace(readFile(dir / "trace").value_or(""));
    int count = 0;
    for (std::string line; std::getline(trace, line);) {
        // Counts the calls on other files too, because strace's "when" does: if three writes go
        // elsewhere and the fourth to the new file, the result is 4. The number holds for a later
        // run because that one has the same files and arguments.
        if (line.starts_with(call + "(")) {
            ++count;
            if (line.find(".a.md.snipcut-md-") != std::string::npos) {
                return count;
            }
        }
    }
    return 1;
}

// A failed write or rename midway, made by strace: the file stays whole and no temporary
// file is left beside it.
TEST(SnipcutMd, AFailedReplaceLeavesTheFileWhole) {
    if (!testing_helpers::emulator.empty() || access("/usr/bin/strace", X_OK) != 0) {
        GTEST_SKIP() << "needs strace, tracing the tool itself";
    }
    using testing_helpers::reasonText;
    // What to inject, in strace's form, and the whole message expected. The messages name a.md,
    // the document the user knows, and not the new file on which the call failed.
    const std::pair<const char*, std::string> faults[] = {
        {"write:error=ENOSPC", "snipcut-md: write a.md: " + reasonText(ENOSPC) + "\n"},
        {"fsync:error=EIO", "snipcut-md: sync a.md: " + reasonText(EIO) + "\n"},
        {"rename:error=EXDEV", "snipcut-md: rename a.md: " + reasonText(EXDEV) + "\n"},
    };
    for (const auto& [kind, message] : faults) {
        // The first such call on the new file, counting those of a sanitizer's runtime too.
        std::string call = std::string(kind).substr(0, std::string_view(kind).find(':'));
        std::string fault = kind + (":when=" + std::to_string(firstCallOnNewFile(call)));
        TempDir dir;
        writeFile(dir / "s.c", source);
        writeFile(dir / "a.md", stale);
        Launch how;
        how.argv = {"/usr/bin/strace", "-qq", "-o",  "/dev/null", "-e",
                    "inject=" + fault, tool,  "a.md"};
        how.cwd = dir.path.string();
        how.env = {"ASAN_OPTIONS=detect_leaks=0"}; // the leak checker cannot work under a tracer
        Result r = launch(how);
        if (r.status == 1 && r.err.find("ptrace") != std::string::npos) {
            GTEST_SKIP() << "strace cannot trace here: " << r.err;
        }
        EXPECT_EQ(r.status, 2) << fault << ": " << r.err;
        EXPECT_EQ(r.err, message) << fault;
        // The old bytes are still there because writing and syncing happen on the new file; a.md
        // itself is touched only by the rename.
        EXPECT_EQ(readFile(dir / "a.md"), stale) << fault;
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            ++entries;
        }
        // Shows that the tool removed its new file after the failure, at whichever of the three
        // steps it came.
        EXPECT_EQ(entries, 2u) << fault << ": only s.c and a.md";
    }
}

} // namespace
