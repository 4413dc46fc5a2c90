// snipcut-excerpts from outside: what it prints, writes and says.
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

using testing_helpers::Launch;
using testing_helpers::launch;
using testing_helpers::readFile;
using testing_helpers::Result;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

// The path comes from a macro that the build sets, so the tests run the binary just built and not
// one found along PATH.
const std::string tool = SNIPCUT_EXCERPTS_BINARY;
// Second line of each message that goes with exit status 2.
const std::string usage = "Try 'snipcut-excerpts --help'.\n";
const std::string source = "x\n\t// A\n\tone\n\t// B\n\t// A\n\ttwo\n";
// What is said of its last excerpt, whose end marker never comes.
const std::string warning = "no end marker // B follows the excerpt of s.c that starts at its line "
                            "5: it runs to the end of the file";

// The tool run with `args` in `dir`.
Launch toolIn(const TempDir& dir, const std::vector<std::string>& args) {
    // The run starts in the temporary directory, so rows can use relative names and the expected
    // messages hold no path that changes from run to run.
    Launch how;
    how.argv = {tool};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.cwd = dir.path.string();
    return how;
}

TEST(SnipcutExcerpts, PrintsWritesAndSays) {
    // A file is compared by its bytes, with "(absent)" for one that must not exist. Files that a
    // row does not list are not looked at.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out, err;
        std::map<std::string, std::string> files; // in the directory of the run
    };
    const std::string index =
        "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 2 1 3 1\npart 2 1 "
        "3\nexcerpt 5 4 5 0\npart 5 4 5\nwarning " +
        warning + "\nend\n";
    // The same cut as the index tells, with a count of lines where the index gives a first and a
    // last one. The lineno stays 1 when the markers are hidden, though the first line shown then
    // moves from 2 to 3.
    const std::string json =
        "{\"source\": \"s.c\", \"start\": \"A\", \"end\": \"B\", \"comments\": [\"//\"], "
        "\"lineno\": 1, \"numbers\": true, \"warnings\": [\"" +
        warning +
        "\"], \"excerpts\": "
        "[{\"line\": 2, \"lines\": 3, \"closed\": true, \"text\": "
        "\"\\t// ...\\n\\tone\\n\\t// ...\\n\", \"parts\": [{\"line\": 2, \"lines\": 3, \"text\": "
        "\"\\t// ...\\n\\tone\\n\\t// ...\\n\"}]}, "
        "{\"line\": 5, \"lines\": 2, \"closed\": false, \"text\": \"\\t// ...\\n\\ttwo\\n\", "
        "\"parts\": [{\"line\": 5, \"lines\": 2, \"text\": \"\\t// ...\\n\\ttwo\\n\"}]}]}\n";
    // Status 0 covers cuts with warnings and cuts that find nothing, 1 a failed cut, 2 a wrong
    // command line. With --into or --with-text a failure is told in the index on standard output;
    // with neither, on standard error. A failed cut into a directory leaves code.snippet there,
    // empty. With --linerange 2- the part lines shrink, from "part 2 1 3" to "part 3 2 3", while
    // the text printed after the index keeps every line.
    const Row rows[] = {
        {"JSON", {"s.c", "A", "B"}, 0, json, "snipcut-excerpts: warning: " + warning + "\n", {}},
        {"into a directory made with its parents",
         {"--into", "run/a", "s.c", "A", "B"},
         0,
         index,
         "",
         {{"run/a/code.snippet", "\t// ...\n\tone\n\t// ...\n\t// ...\n\ttwo\n"},
          {"run/a/code.lineno", "1"},
          {"run/a/numbered", "\n\t// ...\n\tone\n\t// ...\n\t// ...\n\ttwo\n"},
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
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 3 1 1 1\npart 3 1 1\nexcerpt 6 2 2 "
         "0\npart 6 2 "
         "2\nwarning " +
             warning + "\nend\n",
         "",
         {{"run/code.snippet", "one\ntwo\n"},
          {"run/code.lineno", "1"},
          {"run/numbered", "\n\none\n\n\ntwo\n"}}},
        {"strict",
         {"--into", "run", "--strict", "s.c", "A", "B"},
         1,
         "snipcut-excerpts 3\nerror " + warning + "\nend\n",
         "",
         {}},
        {"no excerpt",
         {"s.c", "Q", "B"},
         0,
         "{\"source\": \"s.c\", \"start\": \"Q\", \"end\": \"B\", \"comments\": [\"//\"], "
         "\"lineno\": null, \"numbers\": true, \"warnings\": [], \"excerpts\": "
         "[]}\n",
         "",
         {}},
        {"a missing source",
         {"--into", "run", "nosuch.c", "A", "B"},
         1,
         "snipcut-excerpts 3\nerror open nosuch.c: no such file or directory\nend\n",
         "",
         {{"run/code.snippet", ""}}},
        {"a directory it cannot make",
         {"--into", "s.c/run", "s.c", "A", "B"},
         1,
         "snipcut-excerpts 3\nerror mkdir s.c/run: " + testing_helpers::reasonText(ENOTDIR) +
             "\nend\n",
         "",
         {}},
        {"the index and the text",
         {"--with-text", "--no-markers", "s.c", "A", "B"},
         0,
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 3 1 1 1\npart 3 1 1\nexcerpt 6 2 2 "
         "0\npart 6 2 "
         "2\nwarning " +
             warning + "\nend\n\tone\n\ttwo\n",
         "",
         {}},
        {"the index with a failure",
         {"--with-text", "nosuch.c", "A", "B"},
         1,
         "snipcut-excerpts 3\nerror open nosuch.c: no such file or directory\nend\n",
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
        {"the smallest and the largest tab size",
         {"--dedent", "--tab-size=1", "--tab-size", "64", "--tab-size", "1", "--with-text", "s.c",
          "A", "B"},
         0,
         index + "// ...\none\n// ...\n// ...\ntwo\n",
         "",
         {}},
        {"a tab size past the largest",
         {"--tab-size", "65", "s.c", "A", "B"},
         2,
         "",
         "snipcut-excerpts: tabsize takes a number from 1 to 64, not '65'\n" + usage,
         {}},
        {"a bad tab size",
         {"--tab-size", "0", "s.c", "A", "B"},
         2,
         "",
         "snipcut-excerpts: tabsize takes a number from 1 to 64, not '0'\n" + usage,
         {}},
        {"ranges of each excerpt's lines",
         {"--with-text", "--linerange", "2-", "s.c", "A", "B"},
         0,
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 2 1 3 1\npart 3 2 3\nexcerpt 5 4 5 "
         "0\npart 6 5 "
         "5\nwarning " +
             warning + "\nend\n\t// ...\n\tone\n\t// ...\n\t// ...\n\ttwo\n",
         "",
         {}},
        {"a range that is none",
         {"--firstline=0", "s.c", "A", "B"},
         2,
         "",
         "snipcut-excerpts: firstline=0 is not a line number\n" + usage,
         {}},
        {"a value to a switch",
         {"--json=yes", "s.c", "A", "B"},
         2,
         "",
         "snipcut-excerpts: option --json takes no value\n" + usage,
         {}},
        {"an empty run directory",
         {"--into=", "s.c", "A", "B"},
         2,
         "",
         "snipcut-excerpts: --into needs a directory\n" + usage,
         {}},
        {"an empty root to tidy",
         {"--tidy", ""},
         2,
         "",
         "snipcut-excerpts: --tidy needs a directory\n" + usage,
         {}},
        {"too few words in --words",
         {"--words", "s.c A"},
         1,
         "",
         "snipcut=\"s.c A\": expected snipcut=\"SOURCE START END\", found 2 words\n",
         {}},
        // A fence's settings are its block's own: they win over the host's defaults.
        {"a fence's words, settings and the rest",
         {"--with-text", "--set", "markers=yes", "--fence",
          "c title=\"s.c\" snipcut=\"s.c A B\" markers=no {1}"},
         0,
         "snipcut-excerpts 3\ncomment //\ntook markers\nrest c title=\"s.c\" {1}\nnumbers 1\n"
         "excerpt 3 1 1 1\npart 3 1 1\nexcerpt 6 2 2 0\npart 6 2 2\nwarning " +
             warning + "\nend\n\tone\n\ttwo\n",
         "",
         {}},
        {"a fence that names nothing",
         {"--json", "--fence", "c title=\"s.c\""},
         1,
         "{\"error\": \"the info string names no excerpt: it has no snipcut=\\\"SOURCE START "
         "END\\\"\"}\n",
         "",
         {}},
        {"a fence and words",
         {"--fence", "snipcut=\"s.c A B\"", "s.c", "A", "B"},
         2,
         "",
         "snipcut-excerpts: --fence gives SOURCE, START and END: give no other word\n" + usage,
         {}},
        {"two runs at once",
         {"--tidy", "r", "--batch"},
         2,
         "",
         "snipcut-excerpts: --tidy, --serve and --batch are runs of their own: give one\n" + usage,
         {{"r", "(absent)"}}},
        {"version", {"--version"}, 0, "snipcut-excerpts " SNIPCUT_VERSION "\n", "", {}},
        {"a server without the greeting's number",
         {"--serve", "f"},
         2,
         "",
         "snipcut-excerpts: --serve takes one word, the greeting's number\n" + usage,
         {{"f", "(absent)"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new directory for each row: several rows write into run, and files left by one would
        // hide what the next fails to write.
        TempDir dir;
        writeFile(dir / "s.c", source);
        Launch how = toolIn(dir, row.args);
        Result r = launch(how);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
        for (const auto& [name, bytes] : row.files) {
            // A missing file reads as "(absent)", so one comparison serves both files that must
            // hold given bytes and files that must not have been made.
            EXPECT_EQ(readFile(dir / name).value_or("(absent)"), bytes) << name;
        }
    }
}

// A source's language chooses the comment that marks beside //, unless --comment gives one;
// the JSON and the index name them.
TEST(SnipcutExcerpts, MarksWithTheCommentOfTheSourcesLanguage) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const std::string py = "import sys\n# A\nprint(1)\n# B\n";
    // After --comment the word -- is that option's value, not the end of the options, so a.txt is
    // still the source. A given comment takes the place of the language's own: with <!-- --> the
    // line "# A" marks nothing and the cut is empty. In the row that looks for Z, "# B" ends
    // nothing and is shown as ordinary text.
    const Row rows[] = {
        {{"a.py", "A", "B"},
         0,
         "{\"source\": \"a.py\", \"start\": \"A\", \"end\": \"B\", \"comments\": [\"//\", \"#\"], "
         "\"lineno\": 1, \"numbers\": true, \"warnings\": [], \"excerpts\": [{\"line\": 2, "
         "\"lines\": 3, \"closed\": true, \"text\": \"# ...\\nprint(1)\\n# ...\\n\", \"parts\": "
         "[{\"line\": 2, \"lines\": 3, \"text\": \"# ...\\nprint(1)\\n# ...\\n\"}]}]}\n",
         ""},
        {{"--with-text", "--comment", "--", "a.txt", "A", "B"},
         0,
         "snipcut-excerpts 3\ncomment //\ncomment --\nnumbers 1\nexcerpt 1 1 3 1\npart 1 1 3\nend\n"
         "-- ...\nselect 1;\n-- ...\n",
         ""},
        {{"--with-text", "--comment=<!-- -->", "a.py", "A", "Z"},
         0,
         "snipcut-excerpts 3\ncomment //\ncomment <!-- -->\nnumbers 1\nend\n",
         ""},
        {{"--with-text", "a.py", "A", "Z"},
         0,
         "snipcut-excerpts 3\ncomment //\ncomment #\nnumbers 1\nexcerpt 2 1 3 0\npart 2 1 "
         "3\nwarning no end "
         "marker # Z follows the excerpt of a.py that starts at its line 2: it runs to the end of "
         "the file\nend\n# ...\nprint(1)\n# B\n",
         ""},
        {{"--comment", "a b c", "a.py", "A", "B"},
         2,
         "",
         "snipcut-excerpts: comment takes LEAD or 'OPEN CLOSE', not 'a b c'\n" + usage},
    };
    for (const Row& row : rows) {
        // Names the row by its first two words, so each row needs at least two.
        SCOPED_TRACE(row.args.front() + " " + row.args[1]);
        TempDir dir;
        writeFile(dir / "a.py", py);
        writeFile(dir / "a.txt", "-- A\nselect 1;\n-- B\n");
        Launch how = toolIn(dir, row.args);
        Result r = launch(how);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
    }
}

// A standard output where every write fails is a failed run, said on standard error.
TEST(SnipcutExcerpts, AFullStandardOutputFails) {
    // One run for each way of printing: JSON, index with text, index alone, a failed cut, and the
    // two texts that need no source. The failed cut has its own message to print, and must still
    // report that it could not print it.
    const std::vector<std::string> runs[] = {{"s.c", "A", "B"},
                                             {"--with-text", "s.c", "A", "B"},
                                             {"--into", "run", "s.c", "A", "B"},
                                             {"--into", "s.c/run", "s.c", "A", "B"},
                                             {"--version"},
                                             {"--help"}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        TempDir dir;
        writeFile(dir / "s.c", source);
        Launch how = toolIn(dir, args);
        how.fullStandardOutput = true;
        Result r = launch(how);
        EXPECT_EQ(r.status, 1);
        // Searched for rather than compared whole, since other messages may share standard error;
        // the JSON run also puts the warning about the open excerpt there.
        EXPECT_NE(r.err.find("snipcut-excerpts: write standard output: " +
                             testing_helpers::reasonText(ENOSPC) + "\n"),
                  std::string::npos)
            << r.err;
    }
}

// A run over an older one replaces all three files; its index never outlives it.
TEST(SnipcutExcerpts, AFailedRunLeavesNoIndexBehind) {
    // Each of the three files is blocked in turn, so the index has to go whichever of them the run
    // fails on.
    for (const char* file : {"code.snippet", "code.lineno", "numbered"}) {
        SCOPED_TRACE(file);
        TempDir dir;
        writeFile(dir / "s.c", source);
        Launch how;
        how.argv = {tool, "--into", "run", "s.c", "A", "B"};
        how.cwd = dir.path.string();
        // The first run has to succeed, as it leaves the older index that the second must remove.
        // Without it the last check would pass with nothing to prove.
        ASSERT_EQ(launch(how).status, 0);
        // A directory in the file's place makes opening it for writing fail with EISDIR.
        // Permission bits would not do, since they do not stop a run as root.
        std::filesystem::remove(dir.path / "run" / file);
        std::filesystem::create_directory(dir.path / "run" / file);
        Result r = launch(how);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "snipcut-excerpts 3\nerror open run/" + std::string(file) + ": " +
                             testing_helpers::reasonText(EISDIR) + "\nend\n");
        // An index that stayed would describe the older text beside files that the failed run had
        // already begun to replace.
        EXPECT_FALSE(readFile(dir / "run/excerpts"));
    }
}

// A name without a directory is the file TeX opens: found along TEXINPUTS's plain directories
// here, and through kpsewhich (a stub here, which says where it was asked) where an entry is
// more than that or the working directory is not on the path.
TEST(SnipcutExcerpts, FindsTheSourceAsTeXDoes) {
    struct Row {
        const char* name;
        std::string texinputs, answer, source;
        std::string cut;   // which s.c was cut, by its excerpt's line
        bool asked;        // whether kpsewhich was run
        bool asTeX = true; // --kpsewhich given
    };
    // The unset and the empty TEXINPUTS both mean the working directory, without a question to
    // kpsewhich. In "plain" alone the working directory is not on the path, yet the file lies in
    // plain itself, so nothing is asked there either. "none" is a plain directory without the
    // file, which leaves kpsewhich as the last resort. Where the stub finds nothing, the name is
    // used as it stands and the cut comes from the working directory.
    const Row rows[] = {
        {"no TEXINPUTS", "(unset)", "tree/deep/s.c", "s.c", "here", false},
        {"an empty TEXINPUTS", "", "tree/deep/s.c", "s.c", "here", false},
        {"a plain directory first", "plain:", "tree/deep/s.c", "s.c", "plain", false},
        {"the working directory first", ".:plain", "tree/deep/s.c", "s.c", "here", false},
        {"a tree", "tree//:", "tree/deep/s.c", "s.c", "deep", true},
        {"a tree kpsewhich finds nothing in", "tree//:", "", "s.c", "here", true},
        {"no working directory on the path", "plain", "tree/deep/s.c", "s.c", "plain", false},
        {"a variable", "$HOME/tex:", "tree/deep/s.c", "s.c", "deep", true},
        {"a name with a directory", "tree//:", "tree/deep/s.c", "plain/s.c", "plain", false},
        {"nowhere but where kpsewhich looks", "none", "tree/deep/s.c", "s.c", "deep", true},
        // Without --kpsewhich a name is a path: TEXINPUTS names another file for TeX only.
        {"not asked to", "plain:", "tree/deep/s.c", "s.c", "here", false, false},
        {"not asked to, a tree", "tree//:", "tree/deep/s.c", "s.c", "here", false, false},
    };
    // Its answer read in pieces, and through interrupted reads, where a library can make them so.
    std::vector<std::string> shims = {""};
#if defined(SNIPCUT_IO_SHIM)
    // The empty name is the run without a shim, so the table is gone through once in a plain build
    // and three times where the shim library was built.
    shims.insert(shims.end(), {"one", "eintr"});
#endif
    // One counter walks both lists: the remainder picks the row, the quotient the shim. With 12
    // rows, 25 is the second row under the third shim.
    for (size_t i = 0; i < std::size(rows) * shims.size(); ++i) {
        const Row& row = rows[i % std::size(rows)];
        const std::string& shim = shims[i / std::size(rows)];
        SCOPED_TRACE(std::string(row.name) + (shim.empty() ? "" : ", through IO_SHIM=" + shim));
        TempDir dir;
        std::filesystem::create_directories(dir.path / "tree/deep");
        std::filesystem::create_directories(dir.path / "plain");
        std::filesystem::create_directories(dir.path / "bin");
        std::filesystem::create_directories(dir.path / "none");
        // Each copy of s.c holds a different word between its markers, so the text cut out tells
        // which copy was opened.
        writeFile(dir / "s.c", "// A\nhere\n// B\n");
        writeFile(dir / "plain/s.c", "// A\nplain\n// B\n");
        writeFile(dir / "tree/deep/s.c", "// A\ndeep\n// B\n");
        // Found by its name, so the row and this line must be renamed together. The removal leaves
        // copies in the working directory, which is not on this row's path, and under tree, where
        // the stub's answer points.
        if (std::string_view(row.name) == "nowhere but where kpsewhich looks") {
            std::filesystem::remove(dir.path / "plain/s.c");
        }
        // Builtins only: another program would meet the same interrupted calls.
        writeFile(dir / "bin/kpsewhich",
                  "#!/bin/sh\necho \"$1\" >>\"" + (dir / "bin/asked") + "\"\n" +
                      (row.answer.empty() ? "" : "echo " + row.answer + "\n"));
        // The stub was written as a plain file and cannot be started until it may be executed.
        std::filesystem::permissions(dir.path / "bin/kpsewhich", std::filesystem::perms::owner_all);
        Launch how;
        how.argv = {tool, "--with-text", row.source, "A", "B"};
        if (row.asTeX) {
            // Goes in right after the program's own name, before the words of the cut.
            how.argv.insert(how.argv.begin() + 1, "--kpsewhich");
        }
        how.cwd = dir.path.string();
        const char* path = std::getenv("PATH");
        // The bare name, without an equals sign, stands for a variable that is not set, a
        // different case from one set to nothing. The stub's directory comes first in PATH, so an
        // installed kpsewhich is not the one that answers; the rest of PATH stays for what the
        // stub's shell or an emulator needs.
        how.env = {row.texinputs == "(unset)" ? "TEXINPUTS" : "TEXINPUTS=" + row.texinputs,
                   "PATH=" + (dir / "bin") + ":" + (path != nullptr ? path : "/usr/bin:/bin")};
#if defined(SNIPCUT_IO_SHIM)
        if (!shim.empty()) {
            // The shim comes first, even before a sanitizer's runtime.
            how.env.insert(how.env.end(), {"LD_PRELOAD=" SNIPCUT_IO_SHIM, "IO_SHIM=" + shim,
                                           "ASAN_OPTIONS=verify_asan_link_order=0"});
        }
#endif
        Result r = launch(how);
        EXPECT_EQ(r.status, 0) << r.err;
        // The line ends on both sides make the word a whole line of the output; a file name such
        // as plain/s.c in a message would not count.
        EXPECT_NE(r.out.find("\n" + row.cut + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(readFile(dir / "bin/asked").has_value(), row.asked);
    }
}

// The tidy removes the runs that the build no longer names, and nothing it did not make.
TEST(SnipcutExcerpts, TidiesOnlyItsOwnRuns) {
    TempDir dir;
    writeFile(dir / "s.c", source);
    // Captures the directory by reference, so each call works on the tree as the steps before it
    // left it.
    auto run = [&](const std::vector<std::string>& args) { return launch(toolIn(dir, args)); };
    for (const char* name : {"kept", "gone", "holds-more", "listing-old", "listing2-old"}) {
        ASSERT_EQ(run({"--into", std::string("root/") + name, "s.c", "A", "B"}).status, 0);
    }
    // Makes a run that is no longer purely the tool's: its own files in it may go, but this one
    // and the directory that holds it must stay.
    writeFile(dir / "root/holds-more/mine.txt", "a user's file");
    // Holds a file with the name the tool writes but no index. It must stay, so the name
    // code.snippet alone does not make a directory a run.
    std::filesystem::create_directories(dir.path / "root/not-a-run");
    writeFile(dir / "root/not-a-run/code.snippet", "not ours");
    writeFile(dir / "root/stray", "a file");
    // A link to a run elsewhere is not followed.
    ASSERT_EQ(run({"--into", "elsewhere/run", "s.c", "A", "B"}).status, 0);
    std::filesystem::create_directory_symlink(dir.path / "elsewhere/run", dir.path / "root/link");
    // The list lies beside the root, not in it, with one name to a line. "listing-" keeps
    // listing-old by its beginning, while listing2-old has a 2 where the dash should be and is
    // removed.
    writeFile(dir / "root.keep", "kept\nlisting-\n");
    Result r = run({"--tidy", "root"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readFile(dir / "root/kept/excerpts"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "root/gone"));
    EXPECT_TRUE(readFile(dir / "root/listing-old/excerpts")) << "kept by its listing's prefix";
    EXPECT_FALSE(std::filesystem::exists(dir.path / "root/listing2-old"));
    EXPECT_EQ(readFile(dir / "root/holds-more/mine.txt"), "a user's file");
    // The directory stays for the user's file, but the index in it goes, so what is left is no
    // longer taken for a run.
    EXPECT_FALSE(readFile(dir / "root/holds-more/excerpts"));
    EXPECT_EQ(readFile(dir / "root/not-a-run/code.snippet"), "not ours");
    EXPECT_EQ(readFile(dir / "root/stray"), "a file");
    EXPECT_TRUE(readFile(dir / "elsewhere/run/excerpts"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "root/link"));
    // A root that is a link is left alone, and a missing one is nothing to tidy.
    std::filesystem::create_directory_symlink(dir.path / "elsewhere", dir.path / "linked");
    // The link leads to a directory that holds a real run; had it been followed, elsewhere/run
    // would be removed, since no list names it.
    r = run({"--tidy", "linked"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "snipcut-excerpts: linked is a symbolic link, which the tidy does not follow\n");
    EXPECT_TRUE(readFile(dir / "elsewhere/run/excerpts"));
    // A first build has made no run yet, so tidying before there is a root must not fail it.
    EXPECT_EQ(run({"--tidy", "nosuch"}).status, 0);
    EXPECT_EQ(run({"--tidy", "nosuch/root"}).status, 0) << "nor is a missing directory";
}

// Beside the root, the tidy removes the request files of servers that are gone and nothing
// else: not a user's files that look like them, nor a live server's; and runs of every
// format of the index, the oldest too.
TEST(SnipcutExcerpts, TidiesOnlyAbandonedRequestsAndEveryRunFormat) {
    TempDir dir;
    // No process has a number past the kernel's largest.
    const std::string gone = "4194305";
    // The test's own process, which is sure to be running while the tool looks.
    const std::string live = std::to_string(getpid());
    // The flag says whether the file must still be there afterwards. One name goes: root, a number
    // above zero whose process is gone, and .request with nothing behind it. Zero and negative
    // numbers mean groups of processes to kill(), not a process that could have ended, so those
    // names count as a user's. "roots." shares just its first letters with the root.
    const std::pair<std::string, bool> files[] = {
        {"root." + gone + ".request", false},
        {"root." + gone + ".log.old", true},
        {"root." + gone, true},
        {"root." + gone + ".request.bak", true},
        {"root.x.request", true},
        {"root..request", true},
        {"root.-5.request", true},
        {"root.0.request", true},
        {"roots." + gone + ".request", true},
        {"root." + live + ".request", true},
        {"root.request", true},
    };
    for (const auto& [name, kept] : files) {
        writeFile(dir / name, "a file");
    }
    // Written by hand, as the tool itself writes format 3. The first line of excerpts is all that
    // these indexes hold, and it is enough to have the run recognised.
    for (const char* version : {"1", "2", "3"}) {
        std::string run = std::string("root/v") + version;
        std::filesystem::create_directories(dir.path / run);
        writeFile(dir / (run + "/excerpts"), std::string("snipcut-excerpts ") + version + "\n");
        writeFile(dir / (run + "/code.snippet"), "x\n");
    }
    std::filesystem::create_directories(dir.path / "root/v4");
    writeFile(dir / "root/v4/excerpts", "snipcut-excerpts 4\n");
    Result r = launch(toolIn(dir, {"--tidy", "root"}));
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& [name, kept] : files) {
        EXPECT_EQ(std::filesystem::exists(dir.path / name), kept) << name;
    }
    for (const char* run : {"root/v1", "root/v2", "root/v3"}) {
        EXPECT_FALSE(std::filesystem::exists(dir.path / run)) << run;
    }
    EXPECT_TRUE(readFile(dir / "root/v4/excerpts")) << "a format it does not know is not its own";
}

// A run that cannot end by itself (a source that is a FIFO nobody writes) ends at its time
// limit, as a failure that says so.
TEST(SnipcutExcerpts, ATimeLimitEndsARunThatWaits) {
    TempDir dir;
    // Opening a FIFO to read blocks until somebody opens it to write, and nobody does here, so
    // without the limit the run would hang and the test with it.
    ASSERT_EQ(mkfifo((dir.path / "fifo.c").c_str(), 0600), 0);
    Result r = launch(toolIn(dir, {"--time-limit", "1", "fifo.c", "A", "B"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "snipcut-excerpts: stopped: the run took longer than its --time-limit\n");
    // These come back with a usage error although the FIFO still has no writer, which shows that
    // the limit is checked before the source is opened.
    for (const char* bad : {"0", "x", "-1", ""}) {
        r = launch(toolIn(dir, {"--time-limit", bad, "fifo.c", "A", "B"}));
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.err, "snipcut-excerpts: --time-limit takes a number of seconds from 1, not '" +
                             std::string(bad) + "'\n" + usage);
    }
}

// The whole text is compared, so a change to an option, a default or even a line break in the help
// has to be made here too.
TEST(SnipcutExcerpts, HelpIsTheUsage) {
    Launch how;
    how.argv = {tool, "--help"};
    how.cwd = "/";
    Result r = launch(how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        "Usage: snipcut-excerpts [OPTION]... SOURCE START END\n"
        "       snipcut-excerpts --tidy ROOT\n"
        "       snipcut-excerpts --serve FILE NUMBER\n"
        "       snipcut-excerpts --batch\n"
        "Cuts every excerpt of SOURCE between the lines // START and // END, as snipcut does,\n"
        "reading SOURCE once, and tells where each one lies.\n"
        "\n"
        "  --words TEXT    SOURCE, START and END as one text, as snipcut=\"...\" holds them: split "
        "at\n"
        "                  white space that quotes or a backslash keep in a word\n"
        "  --fence INFO    SOURCE, START and END, and the settings beside them, from the info\n"
        "                  string of a fenced code block (c snipcut=\"...\" dedent title=\"a\"); "
        "the\n"
        "                  rest of it, the host's own, is told as 'rest'\n"
        "  --from DIR      find a relative SOURCE from DIR\n"
        "  --into DIR      write code.snippet and code.lineno as snipcut does, and the index\n"
        "                  'excerpts', into DIR (made when missing); print the index\n"
        "  --with-text     print the index, then the excerpts' text as code.snippet holds it\n"
        "  --json          print the excerpts as JSON, a failure as {\"error\": MESSAGE} (what is\n"
        "                  printed without --into and --with-text, a failure then on standard "
        "error)\n"
        "  --set NAME=VALUE\n"
        "                  a setting of the cut as a document writes it (dedent=no, tabsize=4,\n"
        "                  linerange=2-3,5); NAME alone for a switch given bare; see SETTINGS\n"
        "  --offer NAME=VALUE\n"
        "                  the same, for a host whose attributes are also others' (Pandoc's,\n"
        "                  Asciidoctor's): a NAME that is no setting is passed over\n"
        "  --require-excerpt\n"
        "                  a cut that finds no excerpt fails\n"
        "  --comment TEXT  --set comment=TEXT\n"
        "  --dedent        --set dedent\n"
        "  --tab-size N    --set tabsize=N\n"
        "  --no-markers    --set markers=no\n"
        "  --firstline N   --set firstline=N\n"
        "  --lastline N    --set lastline=N\n"
        "  --linerange RANGES\n"
        "                  --set linerange=RANGES\n"
        "  --strict        --set strict\n"
        "  --kpsewhich     find a SOURCE without a directory as TeX does, when TEXINPUTS is set\n"
        "  --tidy ROOT     remove the run directories in ROOT that ROOT.keep does not name\n"
        "  --serve FILE NUMBER\n"
        "                  run the requests a client writes, each the words of a run, the first\n"
        "                  a greeting numbered NUMBER in FILE; after each, print\n"
        "                  'snipcut-excerpts ready' and its number\n"
        "  --batch         run the requests on standard input, as --serve runs them\n"
        "  --time-limit SECONDS\n"
        "                  end the run, as a failure, once it has taken SECONDS (for a host\n"
        "                  that cannot bound it itself)\n"
        "  --help          show this help\n"
        "  --version       show the version\n"
        "\n"
        "SETTINGS, for --set, as every host takes them from a document; a switch takes\n"
        "yes, true, on or 1, or no, false, off or 0, and is yes given alone:\n"
        "  dedent=yes|no|N\n"
        "                  yes: remove the indentation that each excerpt's lines share; N: remove\n"
        "                  N columns of blanks from each line (1 and 0 are numbers here); every\n"
        "                  tab of its lines is expanded first (no)\n"
        "  tabsize=N       the tab stops that dedent expands tabs to; also written tab-size or\n"
        "                  tab-width (8)\n"
        "  markers=yes|no  show each excerpt's two // ... lines (yes)\n"
        "  strict=yes|no   an excerpt whose end marker never comes is an error, not a warning "
        "(no)\n"
        "  comment=TEXT    mark excerpts with this comment, LEAD or 'OPEN CLOSE', beside //, in\n"
        "                  place of the one of the source's language\n"
        "  firstline=N     show each excerpt from its Nth line on\n"
        "  lastline=N      show each excerpt up to its Nth line\n"
        "  linerange=RANGES\n"
        "                  show the lines of each excerpt that RANGES name, such as 2-3,5,7-, "
        "each\n"
        "                  line once and in order (in place of firstline and lastline)\n"
        "  numbers=yes|no  number each line by its source line, where the host numbers lines "
        "(yes)\n"
        "  encoding=NAME   the source's encoding, utf-8, latin-1 or cp1252: its excerpts are\n"
        "                  shown in UTF-8 (utf-8)\n"
        "\n"
        "A failed cut is told in the index where one is printed, as JSON with --json, on\n"
        "standard error otherwise.\n"
        "Exit status: 0 done, 1 the source could not be cut (snipcut's message), 2 a usage "
        "error.\n");
}

// A server started as TeX starts one: its output and errors one pipe, read a line at a time.
struct Server {
    // The reading end of a pipe from popen, which end() closes; neither line() nor end() may be
    // called after that.
    FILE* out;
    // The server's own process number, by which the tests send signals and work out the name of
    // its file. It is 0 where the command does not print it.
    pid_t pid;
    // An empty string means that the stream has ended, as even a blank line brings its line feed
    // along. The call blocks until a line comes, so a test must ask just for lines it knows to be
    // due.
    std::string line() const {
        char buffer[4096];
        return fgets(buffer, sizeof buffer, out) != nullptr ? buffer : "";
    }
    // Waits for the process to finish, so the server must have been told to quit or be about to
    // end. A server that died of a signal gives -1, which tells it apart from one that left with
    // status 1.
    int end() const {
        int status = pclose(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The tool as a shell starts it, through the emulator of a cross-build.
std::string toolCommand() {
    // The command goes through a shell, where the emulator has to be a word before the tool;
    // without one the tool stands alone.
    return testing_helpers::emulator.empty() ? tool
                                             : std::string(testing_helpers::emulator) + " " + tool;
}

// A request as TeX writes it: its number, its count of words, the words, the number again.
std::string request(const std::string& number, const std::vector<std::string>& words) {
    // For number 1 and the word quit this gives the lines "snipcut-excerpts request 1", "1",
    // "quit" and "end 1". The line feed is put before each word, so an empty word is still a line
    // of its own. A word that holds a line feed adds a line that the count does not include, and
    // some rows rely on that to send a bad request.
    std::string text = "snipcut-excerpts request " + number + "\n" + std::to_string(words.size());
    for (const std::string& word : words) {
        text += "\n" + word;
    }
    return text + "\nend " + number + "\n";
}

// Writes the greeting numbered 1000000001 to `greeting` unless told not to, and starts a server.
Server serveIn(const TempDir& dir, const std::string& greeting, bool greet = true) {
    // Tests that want a missing or wrong greeting pass false and prepare the file themselves.
    if (greet) {
        writeFile(dir / greeting, request("1000000001", {}));
    }
    // The shell prints its own number and then becomes the server through exec, so the number
    // stays right for the process that serves. The last part sends the server's errors into the
    // same pipe. The greeting's name is not quoted, so it must hold nothing that a shell would
    // treat specially.
    std::string command = "cd '" + dir.path.string() + "' && echo $$ && exec " + toolCommand() +
                          " --serve " + greeting + " 1000000001 2>&1";
    Server server{popen(command.c_str(), "r"), 0};
    // Takes the shell's line off the stream; what the callers read next is the first thing the
    // server itself says.
    server.pid = std::stoi(server.line());
    return server;
}

// The name of the file a server serves, from what it says first.
std::string servedName(const Server& server) {
    // Reads exactly three lines, in their order: the greeting with the format, the file's name,
    // and the ready line for the greeting's number. After it the stream stands at the answer to
    // the first request.
    EXPECT_EQ(server.line(), "snipcut-excerpts serve 2\n");
    std::string name = server.line();
    EXPECT_EQ(server.line(), "snipcut-excerpts ready 1000000001\n");
    // Takes off the line feed; at the end of the stream there is none, and the empty name is
    // returned as it is.
    return name.empty() ? name : name.substr(0, name.size() - 1);
}

// Each request is the words of a run, answered once; its directories are found from the
// request file's, the source from the working directory. The file goes with the server.
TEST(SnipcutExcerpts, ServesRequestsWrittenToItsFile) {
    struct Row {
        const char* name;
        std::string request, answer;
    };
    // All rows go to one server, so their order matters: the half request must come right before
    // the whole one with the same number. Its empty answer says that nothing may be waited for. In
    // request 3 the count is 2 but three lines follow, so the closing line is not where it should
    // be. A request that cannot run still ends in its ready line, and the next one is served.
    const Row rows[] = {
        {"a cut into a directory beside the file",
         request("1", {"--into", "run", "--", "s.c", "A", "B"}),
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 2 1 3 1\npart 2 1 3\nexcerpt 5 4 5 "
         "0\npart 5 4 "
         "5\nwarning " +
             warning + "\nend\nsnipcut-excerpts ready 1\n"},
        {"an empty word, counted", request("2", {"--into", "none", "s.c", "", "B"}),
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nend\nsnipcut-excerpts ready 2\n"},
        {"words that are not what was counted", request("3", {"s.c", "A\nB"}),
         "snipcut-excerpts: request 3 did not come as its count of words says\n"
         "snipcut-excerpts ready 3\n"},
        {"a request half written, then whole", "snipcut-excerpts request 4\n1\n", ""},
        // A request that cannot run is answered with a failed index, which every client reads.
        {"", request("4", {"s.c"}),
         "snipcut-excerpts 3\nerror give SOURCE, START and END, not 1 words\nend\n"
         "snipcut-excerpts ready 4\n"},
        {"a server asked for", request("5", {"--serve", "other", "1"}),
         "snipcut-excerpts 3\nerror a request cannot ask for --serve or --batch\nend\n"
         "snipcut-excerpts ready 5\n"},
        {"the words as one text, found from a directory",
         request("6", {"--with-text", "--from", "sub/..", "--words", "'s.c' A \"B\""}),
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 2 1 3 1\npart 2 1 3\nexcerpt 5 4 5 "
         "0\npart 5 4 "
         "5\nwarning " +
             std::string(
                 "no end marker // B follows the excerpt of sub/../s.c that starts at its line "
                 "5: it runs to the end of the file") +
             "\nend\n\t// ...\n\tone\n\t// ...\n\t// ...\n\ttwo\nsnipcut-excerpts ready 6\n"},
        {"a text that is not three words", request("7", {"--with-text", "--words", "s.c 'A B"}),
         "snipcut-excerpts 3\nerror snipcut=\"s.c 'A B\": the quote ' is never closed\nend\n"
         "snipcut-excerpts ready 7\n"},
        // What is no cut gets no answer of another kind, where an index belongs.
        {"help asked for", request("9", {"--into", "run", "--help"}),
         "snipcut-excerpts 3\nerror a request cannot ask for --help or --version\nend\n"
         "snipcut-excerpts ready 9\n"},
        {"a bad setting, in JSON", request("10", {"--json", "--set", "dedent=x", "s.c", "A", "B"}),
         "{\"error\": \"dedent takes a number of columns, or yes or no (true or false, on or off), "
         "not 'x'\"}\n"
         "snipcut-excerpts ready 10\n"},
    };
    TempDir dir;
    writeFile(dir / "s.c", source);
    std::filesystem::create_directory(dir.path / "sub");
    // The request file lies in sub while the server works in the directory above, which makes the
    // two starting points for relative names tell apart.
    Server server = serveIn(dir, "sub/j.request");
    const std::string name = servedName(server);
    // The server renames the greeting to a name with its own process number, so two servers
    // started from the same name do not share a file. The name it announces has no directory,
    // which is why sub/ is put before it from here on.
    EXPECT_EQ(name, "j." + std::to_string(server.pid) + ".request");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "sub/j.request"));
    // An interrupt at the terminal reaches TeX and the server alike; TeX may go on.
    kill(server.pid, SIGINT);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(dir / ("sub/" + name), row.request);
        // Up to the line that ends the answer, whatever comes before it.
        std::string answer;
        // Reading stops at the ready line, the last of an answer. A row without an answer skips
        // the loop, since a read would block for good.
        while (!row.answer.empty() && answer.find("snipcut-excerpts ready") == std::string::npos) {
            std::string line = server.line();
            // An empty line means that the server has ended; without this check the loop would go
            // on for ever, as the ready line could no longer come.
            ASSERT_FALSE(line.empty()) << answer;
            answer += line;
        }
        EXPECT_EQ(answer, row.answer);
    }
    EXPECT_EQ(readFile(dir / "sub/run/code.lineno").value_or("(absent)"), "1");
    // Quitting has no ready line: the next read meets the end of the stream, and the server takes
    // its request file away before it leaves.
    writeFile(dir / ("sub/" + name), request("8", {"quit"}));
    EXPECT_EQ(server.line(), "");
    EXPECT_EQ(server.end(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / ("sub/" + name)));
}

// Where a call a server needs fails (strace fails it), the server says which and on what, and
// ends with status 1; without inotify it looks for requests itself and answers every one.
TEST(SnipcutExcerpts, AServerSaysWhichCallFailed) {
    const char* const strace = "/usr/bin/strace";
    // The trial run matters as much as the file's presence, since a container may have strace and
    // still forbid tracing. Under an emulator strace would see the emulator's calls as well as the
    // tool's.
    if (!testing_helpers::emulator.empty() || access(strace, X_OK) != 0 ||
        std::system("/usr/bin/strace -qq -o /dev/null true 2>/dev/null") != 0) {
        GTEST_SKIP() << "needs strace, able to trace, on the build's own machine";
    }
    struct Row {
        const char* inject;
        std::string said; // what it says first
        int status;
    };
    // Losing inotify is the one failure that the server lives through. For pipe and rename it
    // names the call and the file. The last row fails just the first write, so nothing arrives in
    // the pipe and the exit status is all that tells.
    const Row rows[] = {
        {"inotify_init1:error=EMFILE", "snipcut-excerpts serve 2\n", 0},
        {"pipe,pipe2:error=EMFILE",
         "snipcut-excerpts: pipe g.request: " + testing_helpers::reasonText(EMFILE) + "\n", 1},
        {"rename,renameat,renameat2:error=ENAMETOOLONG",
         "snipcut-excerpts: rename g.request: " + testing_helpers::reasonText(ENAMETOOLONG) + "\n",
         1},
        {"write:error=EPIPE:when=1", "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.inject);
        TempDir dir;
        writeFile(dir / "s.c", source);
        writeFile(dir / "g.request", request("1000000001", {}));
        // The leak checker cannot work under a tracer.
        std::string command = "cd '" + dir.path.string() +
                              "' && ASAN_OPTIONS=detect_leaks=0 exec " + strace +
                              " -qq -f -o /dev/null -e inject=" + row.inject + " " + tool +
                              " --serve g.request 1000000001 2>&1";
        // This command prints no process number, so the field stays 0 and the server is ended by a
        // request or by its own failure, not by a signal.
        Server server{popen(command.c_str(), "r"), 0};
        EXPECT_EQ(server.line(), row.said);
        if (row.status == 0) {
            std::string name = server.line();
            name = name.substr(0, name.size() - 1);
            EXPECT_EQ(server.line(), "snipcut-excerpts ready 1000000001\n");
            // Two requests, because a server that looked for new ones just once would still answer
            // the first.
            for (const char* number : {"1", "2"}) {
                writeFile(dir / name, request(number, {"--into", "run", "s.c", "A", "B"}));
                std::string answer;
                while (answer.find("snipcut-excerpts ready") == std::string::npos) {
                    std::string line = server.line();
                    ASSERT_FALSE(line.empty()) << "request " << number << " went unanswered";
                    answer += line;
                }
                EXPECT_NE(answer.find(std::string("ready ") + number), std::string::npos);
            }
            writeFile(dir / name, request("3", {"quit"}));
        }
        EXPECT_EQ(server.line(), "");
        // strace ends with the status of the program it ran, so this is the server's own.
        EXPECT_EQ(server.end(), row.status);
    }
}

// A batch is the requests of a server, read from standard input, each answered in turn.
TEST(SnipcutExcerpts, RunsABatchFromStandardInput) {
    // Unlike with a server, output and errors are kept apart here, so a complaint about a request
    // does not stand between the answers in out.
    struct Row {
        const char* name;
        std::string input;
        int status;
        std::string out, err;
    };
    const std::string index =
        "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 2 1 3 1\npart 2 1 "
        "3\nexcerpt 5 4 5 0\npart 5 4 5\nwarning " +
        warning + "\nend\n";
    // A request with a wrong count costs its own answer but not the run: its ready line still
    // comes, the next request is cut, and the status is 0. Input that stops inside a request gives
    // status 1, while input with no request at all is a batch of nothing and succeeds.
    const Row rows[] = {
        {"two cuts",
         request("1", {"--into", "run", "s.c", "A", "B"}) + request("2", {"s.c", "Q", "B"}), 0,
         index + "snipcut-excerpts ready 1\n{\"source\": \"s.c\", \"start\": \"Q\", \"end\": "
                 "\"B\", \"comments\": [\"//\"], \"lineno\": null, \"numbers\": true, "
                 "\"warnings\": [], \"excerpts\": "
                 "[]}\nsnipcut-excerpts ready 2\n",
         ""},
        {"words not as counted, and a request after them",
         request("1", {"s.c", "A\nB"}) + request("2", {"--into", "run", "s.c", "A", "B"}), 0,
         "snipcut-excerpts ready 1\n" + index + "snipcut-excerpts ready 2\n",
         "snipcut-excerpts: request 1 did not come as its count of words says\n"},
        {"a request cut short", "snipcut-excerpts request 1\n3\ns.c\n", 1, "",
         "snipcut-excerpts: standard input ends in a request cut short\n"},
        {"nothing", "", 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        writeFile(dir / "s.c", source);
        Launch how;
        how.argv = {tool, "--batch"};
        how.cwd = dir.path.string();
        how.input = row.input;
        Result r = launch(how);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
    }
}

// A greeting that is not there, or not this client's: the client writes its files elsewhere,
// or a second build wrote over them. The server says so at once and serves nothing.
TEST(SnipcutExcerpts, ServesOnlyItsOwnGreeting) {
    struct Row {
        const char* name;
        // Puts the state of the row into the new directory before the server starts. It returns
        // nothing, as the ASSERT in the FIFO row needs.
        std::function<void(const TempDir&)> make;
        std::string said;
    };
    // A greeting must be there, complete and with the right number when the server looks; a
    // half-written one is refused, not waited for. The FIFO and the directory are both reported as
    // EINVAL, though the system has no such error of its own for opening them, so a change in how
    // the file is opened shows up here.
    const Row rows[] = {
        {"none", [](const TempDir&) {}, "open g.request: " + testing_helpers::reasonText(ENOENT)},
        {"another build's",
         [](const TempDir& dir) { writeFile(dir / "g.request", request("1000000002", {})); },
         "g.request holds no greeting numbered 1000000001"},
        {"half written",
         [](const TempDir& dir) { writeFile(dir / "g.request", "snipcut-excerpts request 1"); },
         "g.request holds no greeting numbered 1000000001"},
        {"a FIFO, which is not waited for",
         [](const TempDir& dir) { ASSERT_EQ(mkfifo((dir / "g.request").c_str(), 0600), 0); },
         "open g.request: " + testing_helpers::reasonText(EINVAL)},
        {"a directory",
         [](const TempDir& dir) { std::filesystem::create_directory(dir.path / "g.request"); },
         "open g.request: " + testing_helpers::reasonText(EINVAL)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        row.make(dir);
        Server server = serveIn(dir, "g.request", false);
        // The refusal is the first thing said, in place of the line that names the format, and the
        // stream ends right after it.
        EXPECT_EQ(server.line(), "snipcut-excerpts: " + row.said + "\n");
        EXPECT_EQ(server.line(), "");
        EXPECT_EQ(server.end(), 1);
        // A refused server must not leave a file under its own name, where a client could take it
        // for one that is being served.
        EXPECT_FALSE(
            std::filesystem::exists(dir.path / ("g." + std::to_string(server.pid) + ".request")));
    }
}

// A server ends once its client cannot reach it any more, and takes its file along; one that
// was killed leaves its file to the next tidy.
TEST(SnipcutExcerpts, EndsWithItsClient) {
    TempDir dir;
    Server ended = serveIn(dir, "e.request");
    std::string name = servedName(ended);
    kill(ended.pid, SIGTERM);
    EXPECT_EQ(ended.line(), "");
    // The -1 shows that the process still died of the signal, although it removed its file before
    // that.
    EXPECT_EQ(ended.end(), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.path / name));

    // A client that wrote where the server does not read is told, instead of waiting.
    Server moved = serveIn(dir, "m.request");
    name = servedName(moved);
    // Removing the file and writing the name again makes a new file, while the server holds on to
    // the one it was given.
    std::filesystem::remove(dir.path / name);
    writeFile(dir / name, request("1", {"--into", "run", "s.c", "A", "B"}));
    EXPECT_EQ(moved.line(), "snipcut-excerpts: " + name +
                                " was removed or replaced: its requests cannot be read\n");
    EXPECT_EQ(moved.end(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path / name)); // the client's, not the server's
    // The list made below takes in any .request file in this directory, so this one would keep it
    // from becoming empty.
    std::filesystem::remove(dir.path / name);

    // The server's parent is a shell that greets it and goes.
    writeFile(dir / "t.request", request("1000000001", {}));
    // The server runs in the background of a shell that waits 0.2 seconds, long enough for it to
    // start, and then exits. Its output goes to a file, so no pipe ties it to the test, and the
    // loss of its parent is what it has to notice.
    std::string command = "cd '" + dir.path.string() + "' && { " + toolCommand() +
                          " --serve t.request 1000000001 >out 2>&1 & sleep 0.2; }";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Matches t.request as well as the name it is changed to, so the list is empty only when the
    // server has taken the file with it under either name.
    auto served = [&dir] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            if (entry.path().extension() == ".request") {
                names.push_back(entry.path().filename());
            }
        }
        return names;
    };
    // Looks again every 50 milliseconds, up to 100 times, which gives the server about 5 seconds
    // to notice. The test goes on as soon as the file is gone.
    for (int tries = 0; tries < 100 && !served().empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(served(), std::vector<std::string>{});

    // The tidy removes the file of a server that was killed, and of no live one.
    Server killed = serveIn(dir, "k.request");
    std::string left = servedName(killed);
    // The first server has already renamed its greeting, so k.request is free again and both can
    // start from it.
    Server live = serveIn(dir, "k.request");
    std::string living = servedName(live);
    // SIGKILL cannot be caught, so the server has no chance to remove its file.
    kill(killed.pid, SIGKILL);
    // Has to come before the tidy: until pclose has waited for the killed server, its number still
    // belongs to a process, though a dead one.
    EXPECT_EQ(killed.end(), -1);
    Launch tidy;
    // No directory k exists. The name still matters, as the request files of both servers begin
    // with it.
    tidy.argv = {tool, "--tidy", "k"};
    tidy.cwd = dir.path.string();
    EXPECT_EQ(launch(tidy).status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / left));
    EXPECT_TRUE(std::filesystem::exists(dir.path / living));
    // The live server still answers to its file after the tidy, so the file was not merely left in
    // place but left usable.
    writeFile(dir / living, request("1", {"quit"}));
    EXPECT_EQ(live.end(), 0);
}

} // namespace
