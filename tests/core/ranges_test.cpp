/*
 * Checks the two steps that turn line settings into kept lines. The first hands the texts of
 * firstline, lastline and linerange to readRanges, which gives back ranges or a message, and the
 * second lets keptParts lay such ranges over excerpts. Both run over tables of rows, with the
 * results flattened into plain values before they are compared. A range without an upper end is
 * written with the same bound throughout, so both tables agree on what open means.
 */
#include "ranges.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using snipcut::Excerpts;
using snipcut::LineRange;
using snipcut::readRanges;

namespace {

// Taken from a default LineRange instead of being spelled out, so the rows still hold if the value
// that marks an open end changes.
constexpr std::int64_t open = LineRange{}.last;

TEST(ReadRanges, TakesListingsKeys) {
    struct Row {
        std::string firstline, lastline, linerange;
        std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
        std::string malformed;
    };
    const Row rows[] = {
        {"", "", "", {{1, open}}, ""},
        {"2", "", "", {{2, open}}, ""},
        {"", "3", "", {{1, 3}}, ""},
        {" 2 ", "3", "", {{2, 3}}, ""},
        {"\t2", "3\t", "", {{2, 3}}, ""}, // a tab is a blank too
        {"", "", "\t2\t-3,\t5", {{2, 3}, {5, 5}}, ""},
        // linerange wins, and takes single lines and open ends.
        {"9", "9", "2-3, 5 ,7-,-1", {{2, 3}, {5, 5}, {7, open}, {1, 1}}, ""},
        {"", "", "-", {{1, open}}, ""},
        {"0", "", "", {}, "firstline=0 is not a line number"},
        {"", "x", "", {}, "lastline=x is not a line number"},
        {"", "", "2-3,", {}, "linerange=2-3,: '' is no range of lines"},
        {"", "", "1-2-3", {}, "linerange=1-2-3: '1-2-3' is no range of lines"},
        {"", "", "a", {}, "linerange=a: 'a' is no range of lines"},
        {"", "", "+2", {}, "linerange=+2: '+2' is no range of lines"},
        {"", "", "2,5-3", {}, "linerange=2,5-3: '5-3' runs backwards"},
        {"5", "2", "", {}, "firstline=5 comes after lastline=2: they keep no line"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.firstline + "|" + row.lastline + "|" + row.linerange);
        std::string malformed;
        // A refused row expects no ranges as well as its message: for 2,5-3 the good 2 is dropped
        // along with the backward 5-3.
        std::vector<LineRange> got =
            readRanges(row.firstline, row.lastline, row.linerange, malformed);
        std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
        for (const LineRange& range : got) {
            // Pairs compare and print in a failure without any help from LineRange.
            pairs.emplace_back(range.first, range.last);
        }
        EXPECT_EQ(pairs, row.ranges);
        EXPECT_EQ(malformed, row.malformed);
    }
}

// Ranges count each excerpt's own lines; what lies past an excerpt's end keeps nothing of it.
TEST(KeptParts, CountsEachExcerptsOwnLines) {
    const Excerpts cut{"a\nb\nc\nd\ne\n", "0", {{3, 3, true}, {10, 2, false}}, ""};
    struct Row {
        std::vector<LineRange> ranges;
        std::vector<std::int64_t> lines, counts, firsts;
        // Index of the excerpt each part comes from, so an excerpt split in two shows up twice, as
        // in 0, 0, 1.
        std::vector<size_t> excerpts;
    };
    const Row rows[] = {
        {{LineRange{}}, {3, 10}, {3, 2}, {1, 4}, {0, 1}},
        // Each line once and in source order: ranges that adjoin or overlap are one part.
        {{{2, 2}, {3, open}}, {4, 11}, {2, 1}, {2, 5}, {0, 1}},
        {{{3, 3}, {1, 1}}, {3, 5, 10}, {1, 1, 1}, {1, 3, 4}, {0, 0, 1}},
        {{{1, 2}, {2, 3}, {1, 1}}, {3, 10}, {3, 2}, {1, 4}, {0, 1}},
        {{{3, 9}}, {5}, {1}, {3}, {0}},
    };
    for (const Row& row : rows) {
        snipcut::Parts parts = snipcut::keptParts(cut, row.ranges);
        std::vector<std::int64_t> lines, counts;
        for (const snipcut::Span& span : parts.spans) {
            lines.push_back(span.line);
            counts.push_back(span.lines);
        }
        EXPECT_EQ(lines, row.lines);
        EXPECT_EQ(counts, row.counts);
        EXPECT_EQ(parts.first, row.firsts);
        EXPECT_EQ(parts.excerpt, row.excerpts);
    }
}

} // namespace
