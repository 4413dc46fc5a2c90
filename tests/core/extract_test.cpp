/*
 * Writes sources to a temporary directory, lets extractSnippets cut them, and compares the snippet
 * file, the line count file and the reader's error with what is expected. Most tests go through
 * the fixture's run, which opens the files, completes both marker words and reads the outputs
 * back. The write failure test sets up its own destinations so that one of them can refuse data.
 * The last test calls gotoStart alone, which searches for the next start marker line.
 */
#include "extract.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace snipcut;
using testing_helpers::shown;

namespace {

struct Extraction {
    std::string snippet;
    std::string lineno;
    // Stays 0 in rows that give two strings, so those also demand that reading ended without an
    // error.
    int readError = 0;
    bool operator==(const Extraction&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Extraction& e) {
    return out << "snippet \""
               << shown(e.snippet.size() > 200 ? e.snippet.substr(0, 200) + "..." : e.snippet)
               << "\" lineno \"" << shown(e.lineno) << "\" read error " << e.readError;
}

class ExtractSnippets : public testing::Test {
  protected:
    testing_helpers::TempDir dir;

    // O_TRUNC empties a file left by an earlier row of the same test; otherwise a shorter output
    // would keep the tail of a longer one. The caller closes the descriptor.
    int create(const std::string& name) {
        return open((dir / name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    }

    // Puts "// " before both words, so an empty end word becomes the marker "// ". The two kinds
    // of failure go separate ways: a FileError fails the test here, while a read error is returned
    // for the row to judge.
    Extraction run(const std::string& source, const std::string& startWord,
                   const std::string& endWord) {
        testing_helpers::writeFile(dir / "source", source);
        LineReader reader;
        reader.fd = open((dir / "source").c_str(), O_RDONLY);
        Output codeDest{create("code.snippet"), "code.snippet"};
        Output lineDest{create("code.lineno"), "code.lineno"};
        FileError failed =
            extractSnippets(reader, "// " + startWord, "// " + endWord, codeDest, lineDest);
        EXPECT_FALSE(failed) << describe(failed);
        for (int fd : {reader.fd, codeDest.fd, lineDest.fd}) {
            close(fd);
        }
        return {*testing_helpers::readFile(dir / "code.snippet"),
                *testing_helpers::readFile(dir / "code.lineno"), reader.error};
    }
};

struct ExtractCase {
    const char* name;
    std::string source;
    std::string start, end;
    Extraction expected;
};

std::string lines(int count, const std::string& text = "line") {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += text + std::to_string(i) + "\n";
    }
    return s;
}

std::string xs(size_t n) {
    return std::string(n, 'x');
}

TEST_F(ExtractSnippets, CopiesEachSnippetWithItsMarkersRewritten) {
    // One carriage return before a line feed is dropped, so "// B\r\r\n" becomes "// ...\r\n", and
    // a last line "y" gains a line feed. Sizes lie around two limits: 4096 bytes, which 2100
    // blanks stay under alone but 2100 + 4 + 2100 = 4204 exceed, and 65535, the longest line the
    // reader takes. The row with many empty lines expects 1 + 16384 = 16385 passed lines.
    const ExtractCase cases[] = {
        {"empty source", "", "B", "E", {"", ""}},
        {"no start marker", "a\n// E\nb\n", "B", "E", {"", ""}},
        {"start marker on the first line",
         "// B\nx\n// E\n",
         "B",
         "E",
         {"// ...\nx\n// ...\n", "0"}},
        {"start marker on line 13",
         lines(12) + "// B\nx\n// E\ny\n",
         "B",
         "E",
         {"// ...\nx\n// ...\n", "12"}},
        {"indented markers keep their indentation",
         "\t// B\n    x\n  // E\n",
         "B",
         "E",
         {"\t// ...\n    x\n  // ...\n", "0"}},
        {"trailing blanks after a marker stay",
         "// B  \t\nx \n// E \n",
         "B",
         "E",
         {"// ...  \t\nx \n// ... \n", "0"}},
        {"text after the marker makes no marker line",
         "// B x\n//B\n// Bx\n// B\n// E\n",
         "B",
         "E",
         {"// ...\n// ...\n", "3"}},
        {"case matters", "// b\n// B\n// e\n// E\n", "B", "E", {"// ...\n// e\n// ...\n", "1"}},
        {"no-break space counts as white space",
         "\xc2\xa0// B\nx\n// E\xc2\xa0\n",
         "B",
         "E",
         {"\xc2\xa0// ...\nx\n// ...\xc2\xa0\n", "0"}},
        {"lone bytes are no white space",
         "\xa0// B\n// B\x85\n// B\nx\n// E\n",
         "B",
         "E",
         {"// ...\nx\n// ...\n", "2"}},
        {"two carriage returns leave one",
         "// B\r\r\nx\r\n// E\r\n",
         "B",
         "E",
         {"// ...\r\nx\n// ...\n", "0"}},
        {"crlf source",
         "a\r\n// B\r\nx\r\n\r\n// E\r\nb\r\n",
         "B",
         "E",
         {"// ...\nx\n\n// ...\n", "1"}},
        {"end marker right after start", "a\n// B\n// E\nb\n", "B", "E", {"// ...\n// ...\n", "1"}},
        {"no end marker runs to the end", "a\n// B\nx\ny", "B", "E", {"// ...\nx\ny\n", "1"}},
        {"start marker as the last line", "a\n// B", "B", "E", {"// ...\n", "1"}},
        {"start marker inside a snippet is copied",
         "// B\n// B\n// E\n",
         "B",
         "E",
         {"// ...\n// B\n// ...\n", "0"}},
        {"end marker outside a snippet is a line like others",
         "// E\n// E\n// B\n// E\n",
         "B",
         "E",
         {"// ...\n// ...\n", "2"}},
        {"only the first count is written",
         "a\nb\n// B\nx\n// E\nc\n// B\ny\n// E\n",
         "B",
         "E",
         {"// ...\nx\n// ...\n// ...\ny\n// ...\n", "2"}},
        {"same word opens and closes",
         "a\n// M\nx\n// M\nb\n// M\ny\n// M\n// M\n",
         "M",
         "M",
         {"// ...\nx\n// ...\n// ...\ny\n// ...\n// ...\n", "1"}},
        {"empty end word never closes",
         "// B\nx\n// \n//\n// B\n",
         "B",
         "",
         {"// ...\nx\n// \n//\n// B\n", "0"}},
        {"empty start word never opens", "// \n//\nx\n", "", "E", {"", ""}},
        {"blank lines are copied", "// B\n\n\n// E\n", "B", "E", {"// ...\n\n\n// ...\n", "0"}},
        {"marker words are bytes",
         "// \xff\x80\n\xa0\n// \xe2\x80\n",
         "\xff\x80",
         "\xe2\x80",
         {"// ...\n\xa0\n// ...\n", "0"}},
        {"marker word with slashes",
         "// // B\n// B\nx\n// E\n",
         "// B",
         "E",
         {"// ...\n// B\nx\n// ...\n", "0"}},
        {"long marker lines keep their blanks",
         "\t// B" + std::string(5000, ' ') + "\nx\n" + std::string(5000, '\t') + "// E\n",
         "B",
         "E",
         {"\t// ..." + std::string(5000, ' ') + "\nx\n" + std::string(5000, '\t') + "// ...\n",
          "0"}},
        // Lines up to the stack copy's size and just past it, and marker lines whose parts
        // cross it only together.
        {"line that fills the stack copy with its line feed",
         "// B\n" + xs(4095) + "\n" + xs(4096) + "\n" + xs(4097) + "\n// E\n",
         "B",
         "E",
         {"// ...\n" + xs(4095) + "\n" + xs(4096) + "\n" + xs(4097) + "\n// ...\n", "0"}},
        {"marker lines around the stack copy's size",
         std::string(4090, ' ') + "// B\n" + std::string(4097, '\t') + "// E\n" +
             std::string(2100, ' ') + "// B" + std::string(2100, ' ') + "\n// E\n",
         "B",
         "E",
         {std::string(4090, ' ') + "// ...\n" + std::string(4097, '\t') + "// ...\n" +
              std::string(2100, ' ') + "// ..." + std::string(2100, ' ') + "\n// ...\n",
          "0"}},
        {"longest line after an empty first line",
         "\n" + xs(65535) + "\n// B\n\n" + xs(65535) + "\n// E\n",
         "B",
         "E",
         {"// ...\n\n" + xs(65535) + "\n// ...\n", "2"}},
        // Many lines passed over at once, counted in vector steps of their own.
        {"a long line, then many empty ones",
         xs(20000) + "\n" + std::string(16384, '\n') + "// B\n" + xs(20000) + "\n" +
             std::string(20959, '\n') + "// B\n",
         "B",
         "B",
         {"// ...\n" + xs(20000) + "\n" + std::string(20959, '\n') + "// ...\n", "16385"}},
        {"longest line is copied",
         "// B\n" + xs(65535) + "\n// E\n",
         "B",
         "E",
         {"// ...\n" + xs(65535) + "\n// ...\n", "0"}},
    };
    for (const ExtractCase& c : cases) {
        EXPECT_EQ(run(c.source, c.start, c.end), c.expected) << c.name;
    }
}

// A line over the limit ends the work through reader.error, not through a FileError, which run
// would report as a failure. Output written before it stays as it is.
TEST_F(ExtractSnippets, StopsAtALineTooLongForTheReader) {
    const std::string tooLong = xs(70000);
    // Cut at the reader's limit, the long line can still be a start marker line.
    const std::string markerThenBlanks = "// B" + std::string(70000, ' ');
    // In the last row copying stops at the long line, but the search that follows still gets its
    // first 65536 bytes: 4 of marker and 65532 blanks. That opens a second snippet, of which the
    // marker line alone is written. When the long line is met while searching, the search ends
    // there and no count is written.
    const ExtractCase cases[] = {
        {"while searching nothing more is written",
         "a\n" + tooLong + "\n// B\nx\n",
         "B",
         "E",
         {"", "", tooLongError}},
        {"while searching, even a start marker cut from it",
         markerThenBlanks + "\nx\n",
         "B",
         "E",
         {"", "", tooLongError}},
        {"while copying, what came before stays",
         "a\n// B\nx\n" + tooLong + "\n// E\n",
         "B",
         "E",
         {"// ...\nx\n", "1", tooLongError}},
        {"while copying, its cut start may open a snippet",
         "// B\nx\n" + markerThenBlanks + "\ny\n// E\n",
         "B",
         "E",
         {"// ...\nx\n// ..." + std::string(65536 - 4, ' ') + "\n", "0", tooLongError}},
    };
    for (const ExtractCase& c : cases) {
        EXPECT_EQ(run(c.source, c.start, c.end), c.expected) << c.name;
    }
}

TEST_F(ExtractSnippets, StopsAtTheFirstFailedWrite) {
    if (!testing_helpers::haveDevFull()) {
        GTEST_SKIP() << "needs /dev/full, which this system lacks";
    }
    testing_helpers::writeFile(dir / "source", "a\n// B\nx\n// E\n");
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    struct WriteCase {
        bool snippetFails;
        FileError expected;
        std::string written;
    };
    // The two rows together fix the order of writes: the count goes out first. When the snippet
    // fails, "1" is already in the other file; when the count fails, no snippet text has been
    // written.
    const WriteCase cases[] = {
        {true, {"write", "code.snippet", ENOSPC}, "1"},
        {false, {"write", "code.lineno", ENOSPC}, ""},
    };
    for (const WriteCase& c : cases) {
        LineReader reader;
        reader.fd = open((dir / "source").c_str(), O_RDONLY);
        // Emptied again for each row, so the "1" of the first row can't show up in the second,
        // which expects nothing.
        int good = create("good");
        Output codeDest{c.snippetFails ? full : good, "code.snippet"};
        Output lineDest{c.snippetFails ? good : full, "code.lineno"};
        FileError failed = extractSnippets(reader, "// B", "// E", codeDest, lineDest);
        EXPECT_EQ(describe(failed), describe(c.expected));
        EXPECT_EQ(testing_helpers::readFile(dir / "good"), c.written);
        close(reader.fd);
        close(good);
    }
    close(full);
}

// Every occurrence replaced, left to right and without overlap.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement is not searched again. An
    // empty `from` would be found at every step and the loop would not end; the caller's "// " in
    // front rules that out.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// Compares the rewriting with plain replacement for 7 words and 8 choices of white space on either
// side. Skipping the carriage return behind the word leaves 7 * 8 * 7 = 392 lines.
TEST_F(ExtractSnippets, RewritesAMarkerLineAsReplacingEveryOccurrence) {
    const std::string spaces[] = {
        "", " ", "\t", "\r", "\xc2\xa0", "\xe2\x80\x80", "\xe3\x80\x80", "  \t\xe2\x80\xaf"};
    // Words that repeat the marker's start, or end in bytes that white space could continue.
    const std::string words[] = {"B", "a// a", "x// x// x", "//", "\xe2\x80", "\xc2", "a \xe2\x80"};
    for (const std::string& word : words) {
        for (const std::string& before : spaces) {
            for (const std::string& after : spaces) {
                std::string line = before + "// " + word + after;
                if (line.ends_with('\r')) {
                    continue; // a final carriage return is dropped with the line end
                }
                std::string expected = replaceAll(line, "// " + word, "// ...") + "\n";
                // With the same word for both markers the first copy of the line opens the snippet
                // and the second closes it, so one run checks both rewritings.
                Extraction got = run(line + "\n" + line + "\n", word, word);
                EXPECT_EQ(shown(got.snippet), shown(expected + expected)) << shown(line);
            }
        }
    }
}

// The marker line found stays in reader.line with its indentation. The second result is 2, for "b"
// and "c", although four lines precede that marker in the file.
TEST(GotoStart, CountsOnlyTheLinesThisCallPassedOver) {
    testing_helpers::TempDir dir;
    testing_helpers::writeFile(dir / "source", "a\n// B\nb\nc\n  // B\nd\n");
    LineReader reader;
    reader.fd = open((dir / "source").c_str(), O_RDONLY);
    EXPECT_EQ(gotoStart(reader, "// B"), 1);
    EXPECT_EQ(reader.line, "// B");
    EXPECT_EQ(gotoStart(reader, "// B"), 2);
    EXPECT_EQ(reader.line, "  // B");
    // The line "d" is passed over but no marker follows, so the result is -1 rather than a count,
    // and it stays -1 when asked again.
    EXPECT_EQ(gotoStart(reader, "// B"), -1);
    EXPECT_EQ(gotoStart(reader, "// B"), -1);
    close(reader.fd);
}

} // namespace
