/*
 * Checks the text of one diff hunk, header and marked lines, against a table of before and after
 * line lists.
 */
#include "udiff.hpp"

#include <gtest/gtest.h>

using snipcut::unifiedHunk;

namespace {

TEST(UnifiedHunk, MarksWhatChangedBetweenCommonLines) {
    struct Row {
        std::vector<std::string_view> before, after;
        std::string hunk;
    };
    const Row rows[] = {
        {{}, {"a", "b"}, "@@ -9,0 +10,2 @@\n+a\n+b\n"},
        {{"a", "b"}, {}, "@@ -10,2 +9,0 @@\n-a\n-b\n"},
        {{"a", "b", "c"}, {"a", "x", "c"}, "@@ -10,3 +10,3 @@\n a\n-b\n+x\n c\n"},
        {{"a", "b"}, {"a", "b", "c"}, "@@ -10,2 +10,3 @@\n a\n b\n+c\n"},
        {{"x", "a"}, {"a"}, "@@ -10,2 +10,1 @@\n-x\n a\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(unifiedHunk(row.before, row.after, 10), row.hunk);
    }
}

} // namespace
