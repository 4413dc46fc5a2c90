/*
 * Puts option words through parsing and reading, then checks what they set and what a finished run
 * makes of them. Both tests turn words into a CutOptions through the one helper, so a failure in
 * parsing shows in either. The second test first cuts each source between A and B, then hands that
 * cut, the options and the source's name to finishRun. It compares the error, the warnings and,
 * where there is no error, the text.
 */
#include "cutrun.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using snipcut::Comment;
using snipcut::cutExcerpts;
using snipcut::CutGiven;
using snipcut::CutOptions;
using snipcut::finishRun;
using snipcut::parseLongOptions;

namespace {

// Parsing reaches `given` only through the table built from it, so the table is made before the
// parse and `given` is read after it. A parse error is returned at once and leaves `options`
// untouched; otherwise the answer is the problem found by readCutOptions, empty on success.
std::string readWords(const std::vector<std::string>& words, CutOptions& options) {
    CutGiven given;
    const auto table = snipcut::cutOptionTable(given);
    const std::string error = parseLongOptions(words, table).error;
    return error.empty() ? snipcut::readCutOptions(given, options) : error;
}

// The older options and --set read into the same settings, a later one winning.
TEST(CutOptions, OlderOptionsAndSetAreOneReading) {
    // The defaults are the values expected of an empty command line, so a row names only what it
    // changes, in the order of the fields. A row with a problem leaves them out, as they are not
    // compared then.
    struct Row {
        std::vector<std::string> words;
        std::string problem;
        int dedent = 0;
        bool markers = true;
        int tabSize = 8;
    };
    const int shared = snipcut::dedentShared;
    // Problems name the setting rather than the option that gave it: --tab-size=0 is reported as
    // tabsize.
    const Row rows[] = {
        {{}, ""},
        {{"--dedent", "--tab-size=4", "--no-markers"}, "", shared, false, 4},
        {{"--set", "dedent", "--set=tabsize=4", "--set", "markers=off"}, "", shared, false, 4},
        {{"--dedent", "--set", "dedent=no"}, "", 0},
        {{"--set", "dedent=3"}, "", 3},
        {{"--no-markers", "--set", "markers=yes"}, "", 0, true},
        {{"--tab-size=0"}, "tabsize takes a number from 1 to 64, not '0'"},
        {{"--set", "dedent=maybe"},
         "dedent takes a number of columns, or yes or no (true or false, on or off), not "
         "'maybe'"},
        {{"--set", "colour=red"},
         "unknown setting 'colour': the settings are dedent, tabsize, "
         "markers, strict, comment, firstline, lastline, linerange, "
         "numbers, encoding"},
        {{"--linerange=3-1"}, "linerange=3-1: '3-1' runs backwards"},
        {{"--set"}, "option --set needs a value"},
        // An offer that is no setting is another's; one that is, is read as --set reads it,
        // after every --set.
        {{"--offer", "style=x", "--offer", "dedent", "--set", "dedent=no"}, "", shared},
        {{"--offer", "markers=maybe"},
         "markers takes yes or no (true or false, on or off, 1 or 0), not 'maybe'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.problem);
        // Each row starts from new options, so a setting of one row cannot carry over into the
        // next.
        CutOptions options;
        EXPECT_EQ(readWords(row.words, options), row.problem);
        if (row.problem.empty()) {
            EXPECT_EQ(options.settings.shape.dedent, row.dedent);
            EXPECT_EQ(options.settings.shape.markers, row.markers);
            EXPECT_EQ(options.settings.shape.tabSize, row.tabSize);
        }
    }
}

// A run fails, warns or passes as its options ask: no excerpt where one is needed, an end
// marker missing when strict, ranges that keep too little, bytes that are no UTF-8.
TEST(FinishRun, FailsWarnsOrShapes) {
    // Messages write the markers with #, not //, even for the source "x", which holds no marker to
    // copy the form from.
    const std::vector<Comment> comments{{"//", ""}, {"#", ""}};
    const std::string open = "x\n# A\n    y\n# B\n# A\n    z\n";
    const std::string two = "# A\none\ntwo\n# B\n# A\n\xe9t\xe9\n# B\n";
    struct Row {
        std::string source;
        std::vector<std::string> words;
        std::string error;
        std::vector<std::string> warnings;
        std::string text;
    };
    const std::string unended = "no end marker # B follows the excerpt of a.py that starts at "
                                "its line 5: it runs to the end of the file";
    const Row rows[] = {
        {open, {"--dedent", "--no-markers"}, "", {unended}, "y\nz\n"},
        {open, {"--dedent", "--no-markers", "--strict"}, unended, {}, ""},
        {open, {"--set", "strict=no", "--set", "markers=no"}, "", {unended}, "    y\n    z\n"},
        {"x\n", {"--require-excerpt"}, "no excerpt between # A and # B in a.py", {}, ""},
        {"# A\n# B\n# A\nx\n# B\n",
         {"--no-markers"},
         "",
         {"the excerpt of a.py that starts at its line 1 shows no line: it holds none but its "
          "marker lines"},
         "x\n"},
        {"x\n", {}, "", {}, ""},
        // A source in another encoding is shown in UTF-8, dedented by its characters.
        {"# A\n \xe9t\xe9\n  \x80\n# B\n",
         {"--set", "encoding=cp1252", "--dedent", "--no-markers"},
         "",
         {},
         "\xc3\xa9t\xc3\xa9\n \xe2\x82\xac\n"},
        {open,
         {"--set", "dedent=6", "--no-markers"},
         "",
         {unended, "a.py:3: indented less than the columns of dedent=6: only its blanks are "
                   "removed"},
         "y\nz\n"},
        {two,
         {"--set", "linerange=2"},
         "",
         {"a.py:6: bytes that are no UTF-8, shown as U+FFFD"},
         "# ...\none\ntwo\n# ...\n# ...\n\xe9t\xe9\n# ...\n"},
        {two,
         {"--set", "linerange=1,9"},
         "linerange=1,9: line 9 is past the end of every excerpt, the longest of which has 4 "
         "lines",
         {},
         ""},
        {two,
         {"--set", "firstline=2", "--set", "markers=no"},
         "firstline=2 keeps no line of the excerpt of a.py at its line 6, which shows 1 line",
         {},
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        CutOptions options;
        // Words that do not read cleanly end the whole test here, because the run would otherwise
        // be judged with options the row did not ask for.
        ASSERT_EQ(readWords(row.words, options), "");
        const snipcut::Run run = finishRun(cutExcerpts(row.source, "A", "B", comments), comments,
                                           "a.py", "A", "B", options);
        EXPECT_EQ(run.cut.error, row.error);
        // Warnings are compared on failing rows too: under --strict the missing end marker is the
        // error and must not be a warning as well.
        EXPECT_EQ(run.warnings, row.warnings);
        if (row.error.empty()) {
            EXPECT_EQ(run.cut.text, row.text);
            EXPECT_EQ(run.comments, comments);
        }
    }
}

} // namespace
