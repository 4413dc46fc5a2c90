/*
 * Checks how marked excerpts are found in a source and how shaping changes them afterwards. A cut
 * yields text, spans and a line number; shaping takes that cut and gives new text and spans, while
 * the line number stays. Spans keep counting in lines of the source, so they tie shaped text back
 * to where it came from. The last test asks for the line that a dedent falls short on, using the
 * unshaped cut.
 */
#include "excerpt.hpp"

#include "run_tool.hpp"
#include "spans.hpp"

#include <gtest/gtest.h>

using snipcut::cutExcerpts;
using snipcut::Excerpts;
using snipcut::shaped;
using snipcut::Span;
using testing_helpers::shown;

namespace {

TEST(CutExcerpts, PlacesEveryExcerptInTheSource) {
    // A span is given as its first line in the source, its number of lines with both markers
    // counted, and whether its end marker was found.
    struct Row {
        const char* name;
        std::string source;
        std::vector<Span> spans;
    };
    const Row rows[] = {
        {"none", "a\n// E\nb\n", {}},
        {"first line", "// B\n// E\n", {{1, 2, true}}},
        {"several, the last open",
         "a\n// B\n1\n// E\nb\nc\n// B\n// B\n2",
         {{2, 3, true}, {7, 3, false}}},
        {"same words alternate", "// B\nx\n// B\n// B\n// B\n", {{1, 3, true}, {4, 2, true}}},
        {"crlf and an end line outside", "// E\r\n\r\n// B\r\nx\r\n// E\r\n", {{3, 3, true}}},
        {"blank lines between",
         "\n\n\n// B\n\n// E\n\n\n// B\n// E\n",
         {{4, 3, true}, {9, 2, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool same = std::string_view(row.name) == "same words alternate";
        Excerpts cut = cutExcerpts(row.source, "B", same ? "B" : "E");
        EXPECT_EQ(cut.error, "");
        EXPECT_EQ(cut.spans, row.spans);
    }
}

// Bytes that are a part of a source, from a given line on, are counted as the source's lines;
// a line too long fails the cut as it fails snipcut, wherever it lies.
TEST(CutExcerpts, CountsAPartAsTheSourceAndTellsALineTooLong) {
    Excerpts part = cutExcerpts("x\n// B\ny\n// E\n", 10, "B", "E");
    EXPECT_EQ(part.lineno, "10");
    EXPECT_EQ(part.spans, (std::vector<Span>{{11, 3, true}}));
    EXPECT_EQ(part.text, "// ...\ny\n// ...\n");
    // The line too long stands once after a complete excerpt and once before any marker, so
    // neither a finished excerpt nor the lack of one hides the error.
    for (const std::string& source :
         {"// B\nx\n// E\n" + testing_helpers::tooLong, testing_helpers::tooLong + "// B\n"}) {
        EXPECT_EQ(cutExcerpts(source, "B", "E").error, "snipcut: token too long");
    }
    // Without an excerpt the line number is empty, not "0", which stands for a marker on the very
    // first line.
    EXPECT_EQ(cutExcerpts("", "B", "E").lineno, "");
}

// Shaping works on each excerpt alone, and a dedent keeps what tabs align.
TEST(Shaped, LeavesOutMarkersAndDedents) {
    struct Row {
        const char* name;
        std::string source;
        snipcut::Shape shape;
        std::string text;
        std::vector<Span> spans;
    };
    const int shared = snipcut::dedentShared;
    // A shape lists whether marker lines are shown, the columns to remove, and the tab size.
    const snipcut::Shape inner{false, 0, 8};
    const snipcut::Shape dedent{true, shared, 8};
    const snipcut::Shape both{false, shared, 8};
    // Tabs are expanded at their source columns before blanks are removed. In "    a\tb" the tab
    // runs from column 5 to 8, leaving three blanks after a once four columns are gone. Hidden
    // markers take no part in the shared indent: x behind six blanks loses all six although its
    // markers have two. Hiding markers also moves a span's start down a line and shortens it by
    // the markers left out, so an empty excerpt keeps a span of 0 lines.
    const Row rows[] = {
        {"as cut", "  // B\n  x\n  // E\n", {}, "  // ...\n  x\n  // ...\n", {{1, 3, true}}},
        {"no markers", "a\n// B\nx\ny\n// E\n", inner, "x\ny\n", {{3, 2, true}}},
        {"no markers, the end never comes", "// B\nx\n", inner, "x\n", {{2, 1, false}}},
        {"no markers, nothing between",
         "// B\n// E\n// B\nz\n// E\n",
         inner,
         "z\n",
         {{2, 0, true}, {4, 1, true}}},
        {"each excerpt dedented alone",
         "    // B\n      x\n    // E\n  // B\n  y\n  // E\n",
         dedent,
         "// ...\n  x\n// ...\n// ...\ny\n// ...\n",
         {{1, 3, true}, {4, 3, true}}},
        {"a tab after four blanks lines up with eight blanks",
         "\t// B\n    \tone\n        two\n\t// E\n",
         dedent,
         "// ...\none\ntwo\n// ...\n",
         {{1, 4, true}}},
        {"inner tabs keep their columns",
         "    // B\n    a\tb\n    abcd\tc\n    // E\n",
         both,
         "a   b\nabcd        c\n",
         {{2, 2, true}}},
        {"a tab size of four",
         "\t// B\n\t\tx\n\t// E\n",
         {true, shared, 4},
         "// ...\n    x\n// ...\n",
         {{1, 3, true}}},
        {"blank lines take no part and lose what they can",
         "  // B\n\n \n      x\n  // E\n",
         both,
         "\n\nx\n",
         {{2, 3, true}}},
        {"characters, not bytes, make columns",
         "  // B\n  \xc3\xa9\tx\n  // E\n",
         both,
         "\xc3\xa9     x\n",
         {{2, 1, true}}},
        {"nothing shared: tabs are expanded all the same",
         "// B\n\tx\n// E\n",
         dedent,
         "// ...\n        x\n// ...\n",
         {{1, 3, true}}},
        // A number of columns, as literalinclude's: more than shared, and never text.
        {"two columns of four",
         "    // B\n    x\n      y\n    // E\n",
         {true, 2, 8},
         "  // ...\n  x\n    y\n  // ...\n",
         {{1, 4, true}}},
        {"more columns than a line's blanks leave its text",
         "  // B\n    x\n y\n\tz\n\n  // E\n",
         {false, 4, 4},
         "x\ny\nz\n\n",
         {{2, 4, true}}},
        {"a tab split by the columns removed",
         "// B\n\tx\n// E\n",
         {false, 3, 8},
         "     x\n",
         {{2, 1, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Excerpts cut = cutExcerpts(row.source, "B", "E");
        Excerpts out = shaped(cut, row.shape);
        EXPECT_EQ(shown(out.text), shown(row.text));
        EXPECT_EQ(out.spans, row.spans);
        EXPECT_EQ(out.lineno, cut.lineno);
    }
}

// The first shown line that a dedent of a number of columns cannot take them all from.
TEST(Shaped, FindsTheLineShortOfADedent) {
    const std::string source = "// B\n    a\n\n  b\n// E\n// B\n c\n// E\n";
    const Excerpts cut = cutExcerpts(source, "B", "E");
    const std::pair<snipcut::Shape, std::int64_t> rows[] = {
        {{false, 2, 8}, 7},                    // the blank line and the markers take no part
        {{false, 3, 8}, 4}, {{true, 1, 8}, 1}, // a shown marker line counts
        {{false, 1, 8}, 0}, {{false, snipcut::dedentShared, 8}, 0},
        {{false, 0, 8}, 0},
    };
    for (const auto& [shape, line] : rows) {
        SCOPED_TRACE(shape.dedent);
        EXPECT_EQ(snipcut::lineShortOfDedent(cut, shape), line);
    }
}

} // namespace
