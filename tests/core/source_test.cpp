/*
 * Checks that the library's cuts are those of the snipcut program, and that its two routes to a
 * cut agree. The first test runs the program on each source and compares the files and the message
 * it leaves with the text, lineno and error of cutSourceFile. The second takes cutSourceFile as
 * the measure for cutExcerpts, which cuts many pairs of words from a source that indexSource has
 * read once.
 */
#include "source.hpp"

#include "run_tool.hpp"
#include "spans.hpp"

#include <gtest/gtest.h>

using snipcut::cutExcerpts;
using snipcut::cutSourceFile;
using snipcut::Excerpts;
using snipcut::indexSource;
using snipcut::Span;
using testing_helpers::Launch;
using testing_helpers::shown;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

// The cut of a source file is snipcut's: the same bytes as code.snippet and code.lineno, or the
// same message; and its spans add up to the excerpt's lines, the first placed by code.lineno.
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
            // A new directory for each pair, so that files left by an earlier run cannot pass for
            // this one's.
            TempDir dir;
            writeFile(dir / "s.c", source.bytes);
            Launch how;
            how.argv = {SNIPCUT_BINARY, "-start", start, "-end", end, "-file", "s.c"};
            testing_helpers::Outcome ran = testing_helpers::runIn(dir, how);
            Excerpts cut = cutSourceFile(dir / "s.c", start, end);
            // Text and lineno are compared for failed runs too. A file that the run did not leave
            // reads as a question mark, so it cannot pass for an empty one.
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
    EXPECT_EQ(cutSourceFile("/nonexistent/s.c", "B", "E").error,
              "open /nonexistent/s.c: no such file or directory");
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
    // One word may serve as both markers, and E with B swaps their roles. No marker written out
    // above is Q, so its pairs try a start that is missing and an end that is missing.
    const std::pair<const char*, const char*> words[] = {{"B", "E"}, {"B", "B"}, {"E", "B"},
                                                         {"A", "E"}, {"Q", "E"}, {"B", "Q"}};
    for (const auto& source : sources) {
        TempDir dir;
        writeFile(dir / "s.c", source.bytes);
        snipcut::IndexedSource indexed = indexSource(dir / "s.c");
        // A source with a too long line is not indexed, yet cutExcerpts must still give the same
        // text, spans and error for it as cutSourceFile.
        EXPECT_EQ(indexed.indexed,
                  source.bytes.find(testing_helpers::tooLong) == std::string::npos);
        for (auto [start, end] : words) {
            SCOPED_TRACE(std::string(source.name) + ": " + start + " " + end);
            Excerpts want = cutSourceFile(dir / "s.c", start, end);
            Excerpts got = cutExcerpts(indexed, start, end);
            EXPECT_EQ(shown(got.text), shown(want.text));
            EXPECT_EQ(got.lineno, want.lineno);
            EXPECT_EQ(got.spans, want.spans);
            EXPECT_EQ(got.error, want.error);
        }
    }
    // Reading a directory fails only after it was opened, hence "read" in the message. The failure
    // travels inside the indexed source and comes out when an excerpt is cut from it.
    TempDir dir;
    EXPECT_EQ(cutExcerpts(indexSource(dir.path.string()), "B", "E").error,
              "read " + dir.path.string() + ": " + testing_helpers::reasonText(EISDIR));
}

} // namespace
