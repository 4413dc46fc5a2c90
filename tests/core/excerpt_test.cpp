#include "excerpt.hpp"

#include "run_tool.hpp"

#include <gtest/gtest.h>

using snipcut::cutExcerpts;
using snipcut::Excerpts;
using snipcut::shaped;
using snipcut::Span;
using testing_helpers::Launch;
using testing_helpers::shown;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace snipcut {
bool operator==(const Span& a, const Span& b) {
    return a.line == b.line && a.lines == b.lines && a.closed == b.closed;
}
std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "{" << s.line << ", " << s.lines << ", " << s.closed << "}";
}
} // namespace snipcut

namespace {

// The cut in memory is snipcut's: the same bytes as code.snippet and code.lineno, or the same
// message; and its spans add up to the excerpt's lines, the first placed by code.lineno.
TEST(CutExcerpts, IsWhatSnipcutWrites) {
    std::vector<testing_helpers::Source> sources = testing_helpers::runSources;
    for (const char* example : {"greet.c", "shapes.c"}) {
        sources.push_back(
            {example, testing_helpers::readFile(std::string(SNIPCUT_EXAMPLES) + "/" + example)
                          .value_or("")});
    }
    const std::pair<const char*, const char*> words[] = {{"B", "E"},
                                                         {"BEGIN", "END"},
                                                         {"AREA", "AREA_END"},
                                                         {"PERIMETER", "PERIMETER_END"},
                                                         {"B", "B"}};
    for (const auto& source : sources) {
        for (auto [start, end] : words) {
            SCOPED_TRACE(std::string(source.name) + " " + start);
            TempDir dir;
            writeFile(dir / "s.c", source.bytes);
            Launch how;
            how.argv = {SNIPCUT_BINARY, "-start", start, "-end", end, "-file", "s.c"};
            testing_helpers::Outcome ran = testing_helpers::runIn(dir, how);
            Excerpts cut = cutExcerpts(dir / "s.c", start, end);
            EXPECT_EQ(cut.text, ran.snippet.value_or("?"));
            EXPECT_EQ(cut.lineno, ran.lineno.value_or("?"));
            if (ran.status == 0) {
                EXPECT_EQ(cut.error, "");
                auto feeds =
                    static_cast<std::int64_t>(std::count(cut.text.begin(), cut.text.end(), '\n'));
                std::int64_t lines = 0;
                for (const Span& span : cut.spans) {
                    lines += span.lines;
                }
                EXPECT_EQ(lines, feeds);
                if (!cut.spans.empty()) {
                    EXPECT_EQ(std::to_string(cut.spans[0].line - 1), cut.lineno);
                }
            } else {
                EXPECT_EQ(cut.error + "\n", ran.message);
            }
        }
    }
    EXPECT_EQ(cutExcerpts("/nonexistent/s.c", "B", "E").error,
              "open /nonexistent/s.c: no such file or directory");
}

TEST(CutExcerpts, PlacesEveryExcerptInTheSource) {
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
        TempDir dir;
        writeFile(dir / "s.c", row.source);
        bool same = std::string_view(row.name) == "same words alternate";
        Excerpts cut = cutExcerpts(dir / "s.c", "B", same ? "B" : "E");
        EXPECT_EQ(cut.error, "");
        EXPECT_EQ(cut.spans, row.spans);
    }
}

// Cutting many pairs of words from one indexed source gives what cutting each from the file
// gives, whatever lies before, between and after the excerpts.
TEST(CutExcerpts, FromAnIndexedSourceIsTheSame) {
    std::vector<testing_helpers::Source> sources = testing_helpers::runSources;
    const std::vector<testing_helpers::Source> more = {
        {"a start inside an excerpt, an end before every start",
         "// E\n// B\nx\n// B\n// E\ny\n// E\n// B\nz\n// E\nw\n"},
        {"markers among unicode blanks and CR",
         "\xc2\xa0// B\xe2\x80\x83\r\nx\r\n\t// E \r\n// A\r"},
        {"a too long line after the excerpts", "// B\nx\n// E\n" + testing_helpers::tooLong},
        {"a too long line before them", testing_helpers::tooLong + "// B\nx\n// E\n"},
        {"no line feed at the end", "a\n// B\nx\n// E"},
        {"the words as prefixes of others", "// BB\n// B\n// EE\nx\n// E\n// B\n"},
    };
    sources.insert(sources.end(), more.begin(), more.end());
    const std::pair<const char*, const char*> words[] = {{"B", "E"}, {"B", "B"}, {"E", "B"},
                                                         {"A", "E"}, {"Q", "E"}, {"B", "Q"}};
    for (const auto& source : sources) {
        TempDir dir;
        writeFile(dir / "s.c", source.bytes);
        snipcut::IndexedSource indexed = snipcut::indexSource(dir / "s.c");
        for (auto [start, end] : words) {
            SCOPED_TRACE(std::string(source.name) + ": " + start + " " + end);
            Excerpts want = cutExcerpts(dir / "s.c", start, end);
            Excerpts got = cutExcerpts(indexed, start, end);
            EXPECT_EQ(shown(got.text), shown(want.text));
            EXPECT_EQ(got.lineno, want.lineno);
            EXPECT_EQ(got.spans, want.spans);
            EXPECT_EQ(got.error, want.error);
        }
    }
    snipcut::IndexedSource missing = snipcut::indexSource("/nonexistent/s.c");
    EXPECT_EQ(cutExcerpts(missing, "B", "E").error,
              "open /nonexistent/s.c: no such file or directory");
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
    const snipcut::Shape inner{false, false, 8};
    const snipcut::Shape dedent{true, true, 8};
    const snipcut::Shape both{false, true, 8};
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
         {true, true, 4},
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
        {"nothing shared, nothing changed",
         "// B\n\tx\n// E\n",
         dedent,
         "// ...\n\tx\n// ...\n",
         {{1, 3, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        writeFile(dir / "s.c", row.source);
        Excerpts cut = cutExcerpts(dir / "s.c", "B", "E");
        Excerpts out = shaped(cut, row.shape);
        EXPECT_EQ(shown(out.text), shown(row.text));
        EXPECT_EQ(out.spans, row.spans);
        EXPECT_EQ(out.lineno, cut.lineno);
    }
}

} // namespace
