/*
 * Compares the text unifiedDiff makes from a file name, two texts and the regions where they
 * differ. One table keeps the name and varies the change, which covers hunk borders, counts and
 * line ends; the other keeps the change and varies the name, which covers quoting. The regions are
 * written by hand, so a row's texts and its regions must agree.
 */
#include "udiff.hpp"

#include <gtest/gtest.h>

using snipcut::Region;
using snipcut::unifiedDiff;

namespace {

TEST(UnifiedDiff, HunksWithThreeLinesOfContextJoinedWhereTheyMeet) {
    struct Row {
        const char* name;
        std::string before, after;
        std::vector<Region> regions;
        std::string diff; // after the two header lines
    };
    const std::string ten = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
    const Row rows[] = {
        {"a line changed in the middle",
         ten,
         "1\n2\n3\n4\nV\n6\n7\n8\n9\n10\n",
         {{5, 1, 5, 1}},
         "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+V\n 6\n 7\n 8\n"},
        {"lines added at the start",
         "a\nb\n",
         "x\ny\na\nb\n",
         {{1, 1, 1, 3}},
         "@@ -1,2 +1,4 @@\n+x\n+y\n a\n b\n"},
        {"lines removed at the end",
         "a\nb\nc\n",
         "a\n",
         {{2, 2, 2, 0}},
         "@@ -1,3 +1,1 @@\n a\n-b\n-c\n"},
        {"regions whose context meets make one hunk",
         ten,
         "1\nX\n3\n4\n5\n6\n7\nY\n9\n10\n",
         {{2, 1, 2, 1}, {8, 1, 8, 1}},
         "@@ -1,10 +1,10 @@\n 1\n-2\n+X\n 3\n 4\n 5\n 6\n 7\n-8\n+Y\n 9\n 10\n"},
        {"regions far apart make two hunks",
         ten + ten,
         "X\n" + ten.substr(2) + ten.substr(0, 18) + "Y\n",
         {{1, 1, 1, 1}, {20, 1, 20, 1}},
         "@@ -1,4 +1,4 @@\n-1\n+X\n 2\n 3\n 4\n@@ -17,4 +17,4 @@\n 7\n 8\n 9\n-10\n+Y\n"},
        {"a region that shifts the next one",
         "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n",
         "a\nB\nB\nc\nd\ne\nf\ng\nh\ni\nj\nK\n",
         {{2, 1, 2, 2}, {11, 1, 12, 1}},
         "@@ -1,5 +1,6 @@\n a\n-b\n+B\n+B\n c\n d\n e\n@@ -8,4 +9,4 @@\n h\n i\n j\n-k\n+K\n"},
        {"the last line without a line feed",
         "a\nb",
         "a\nc",
         {{2, 1, 2, 1}},
         "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of "
         "file\n"},
        {"carriage returns stay in their lines",
         "a\r\nb\r\n",
         "a\r\nc\r\n",
         {{2, 1, 2, 1}},
         "@@ -1,2 +1,2 @@\n a\r\n-b\r\n+c\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(unifiedDiff("d/f.md", row.before, row.after, row.regions),
                  "--- a/d/f.md\n+++ b/d/f.md\n" + row.diff)
            << row.name;
    }
}

// Names as git writes them, which patch and git apply read back whole.
TEST(UnifiedDiff, NamesTheFileAsGitDoes) {
    struct Row {
        const char* name;
        std::string file, head;
    };
    const Row rows[] = {
        {"plain", "docs/a.md", "--- a/docs/a.md\n+++ b/docs/a.md\n"},
        {"a blank, and a TAB after the name", "my doc.md",
         "--- a/my doc.md\t\n+++ b/my doc.md\t\n"},
        {"a TAB, quoted", "a\tb.md", "--- \"a/a\\tb.md\"\n+++ \"b/a\\tb.md\"\n"},
        {"a quote and a backslash", "q\"\\.md", "--- \"a/q\\\"\\\\.md\"\n+++ \"b/q\\\"\\\\.md\"\n"},
        {"control characters, as git writes each", "a\ab\bf\fv\vr\rz\x01.md",
         "--- \"a/a\\ab\\bf\\fv\\vr\\rz\\001.md\"\n+++ \"b/a\\ab\\bf\\fv\\vr\\rz\\001.md\"\n"},
        {"bytes past ASCII, in octal", "\xc3\xa9.md",
         "--- \"a/\\303\\251.md\"\n+++ \"b/\\303\\251.md\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same one-line change in every row leaves the name as the sole difference, and
        // cutting at the first @@ keeps just the two header lines.
        std::string diff = unifiedDiff(row.file, "a\n", "b\n", {{1, 1, 1, 1}});
        EXPECT_EQ(diff.substr(0, diff.find("@@")), row.head);
    }
}

} // namespace
