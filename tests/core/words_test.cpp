/*
 * Checks how the value that names an excerpt is split into words with shell-like quoting, and
 * which message comes back when it cannot be used. A row passes only if both the words and the
 * message match, so a refused value must yield no words at all.
 */
#include "words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ExcerptWords, SplitsAsAShellWouldQuote) {
    using Words = std::vector<std::string>;
    struct Row {
        std::string value;
        // With 0 the value must hold exactly three words, so a.c B E F is refused. With 3 further
        // words may follow as settings, and a shortage is reported in the wording of the
        // parenthesised form.
        size_t atLeast;
        Words words;
        std::string malformed;
    };
    const Row rows[] = {
        {"a.c B E", 0, {"a.c", "B", "E"}, ""},
        {"  a.c\tB  E ", 0, {"a.c", "B", "E"}, ""},
        {"a.c\nB\r\nE\n", 0, {"a.c", "B", "E"}, ""}, // line ends are white space too
        {"'my dir/a.c' \"B C\" E", 0, {"my dir/a.c", "B C", "E"}, ""},
        {"my\\ dir/a.c B ''", 0, {"my dir/a.c", "B", ""}, ""},
        // Inside single quotes a backslash is a backslash; inside double ones it escapes.
        {"'a\\b' \"c\\\"d\" E", 0, {"a\\b", "c\"d", "E"}, ""},
        {"a.c B E dedent tabsize=4", 3, {"a.c", "B", "E", "dedent", "tabsize=4"}, ""},
        {"a.c B", 0, {}, "expected snipcut=\"SOURCE START END\", found 2 words"},
        {"a.c", 0, {}, "expected snipcut=\"SOURCE START END\", found 1 word"},
        {"a.c B E F", 0, {}, "expected snipcut=\"SOURCE START END\", found 4 words"},
        {"a.c B", 3, {}, "expected (snipcut SOURCE START END [SETTING...]), found 2 words"},
        {"'' B E", 0, {}, "the source is empty"},
        {"a.c 'B E", 0, {}, "the quote ' is never closed"},
        {"a.c B E\\", 0, {}, "a backslash ends it"},
    };
    for (const Row& row : rows) {
        std::string malformed;
        // Has to run before the check of malformed, which this call fills in.
        EXPECT_EQ(snipcut::excerptWords(row.value, malformed, row.atLeast), row.words) << row.value;
        EXPECT_EQ(malformed, row.malformed) << row.value;
    }
}

} // namespace
