/*
 * Checks how option words become cut settings and how those settings finish a cut. Words go
 * through parseLongOptions into a CutGiven, and readCutSettings turns that into CutSettings or a
 * message. finishRun then applies such settings to the result of cutExcerpts. The order matters:
 * the option table is made from the CutGiven before the parse, and the settings are read after it.
 */
#include "settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using snipcut::Comment;
using snipcut::cutExcerpts;
using snipcut::CutGiven;
using snipcut::CutSettings;
using snipcut::finishRun;
using snipcut::parseLongOptions;

namespace {

// The options as the program and the plugin both read them: what each takes, and the usage
// error of each one that it refuses.
TEST(CutSettings, ReadsTheCutsOptions) {
    struct Row {
        std::vector<std::string> words;
        // The start of the expected message, or empty when the words are accepted; "--linerange"
        // alone leaves the rest of its message open.
        std::string problem;
    };
    const Row rows[] = {
        {{}, ""},
        {{"--dedent", "--tab-size=4", "--no-markers", "--strict", "--comment", "<!-- -->"}, ""},
        {{"--linerange=2-3,5"}, ""},
        {{"--tab-size=0"}, "--tab-size takes a number from 1 to 64, not '0'"},
        {{"--tab-size", "65"}, "--tab-size takes a number from 1 to 64, not '65'"},
        {{"--comment=a b c"}, "--comment takes LEAD or 'OPEN CLOSE', not 'a b c'"},
        {{"--comment="}, "--comment takes LEAD or 'OPEN CLOSE', not ''"},
        {{"--linerange=x"}, "--linerange"},
    };
    for (const Row& row : rows) {
        CutGiven given;
        // The table is tied to given: the parser receives just the words and the table, yet the
        // values are read from given afterwards. A fresh pair for each row keeps options from
        // leaking into the next.
        const auto table = snipcut::cutOptionTable(given);
        // Bad values pass this step, since the parser checks the form of the options; 0 or 65 as a
        // tab size is refused by readCutSettings.
        ASSERT_EQ(parseLongOptions(row.words, table).error, "") << row.problem;
        CutSettings settings;
        const std::string problem = snipcut::readCutSettings(given, settings);
        if (row.problem.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_TRUE(problem.starts_with(row.problem)) << problem;
        }
    }
    CutGiven given;
    const auto table = snipcut::cutOptionTable(given);
    ASSERT_EQ(parseLongOptions(std::vector<std::string>{"--dedent", "--tab-size=4", "--no-markers",
                                                        "--strict", "--comment=#", "--firstline=2"},
                               table)
                  .error,
              "");
    CutSettings settings;
    ASSERT_EQ(snipcut::readCutSettings(given, settings), "");
    EXPECT_TRUE(settings.shape.dedent);
    EXPECT_FALSE(settings.shape.markers);
    EXPECT_EQ(settings.shape.tabSize, 4);
    EXPECT_TRUE(settings.strict);
    EXPECT_EQ(settings.comment, (Comment{"#", ""}));
    ASSERT_EQ(settings.ranges.size(), 1U);
    EXPECT_EQ(settings.ranges[0].first, 2);
}

// An excerpt that runs to the end is warned of in the source language's comment, or fails
// the run when strict; either way the excerpts are shaped and their parts kept.
TEST(FinishRun, WarnsOrFailsAndShapes) {
    const std::vector<Comment> comments{{"//", ""}, {"#", ""}};
    const std::string source = "x\n# A\n    y\n# B\n# A\n    z\n";
    for (bool strict : {false, true}) {
        CutSettings settings;
        settings.strict = strict;
        settings.shape.dedent = true;
        settings.shape.markers = false;
        settings.ranges = {snipcut::LineRange{}};
        const snipcut::Run run =
            finishRun(cutExcerpts(source, "A", "B", comments), comments, "a.py", "B", settings);
        // The message names the marker as # B although // comes first among the comments, because
        // a.py is the source.
        const std::string message = "no end marker # B follows the excerpt of a.py that starts "
                                    "at its line 5: it runs to the end of the file";
        EXPECT_EQ(run.cut.error, strict ? message : "");
        EXPECT_EQ(run.warning, strict ? "" : message);
        EXPECT_EQ(run.cut.text, "y\nz\n");
        ASSERT_EQ(run.parts.spans.size(), 2U);
        EXPECT_EQ(run.parts.spans[1].line, 6);
        EXPECT_EQ(run.comments, comments);
    }
}

} // namespace
