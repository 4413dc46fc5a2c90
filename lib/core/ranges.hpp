// The parts of each excerpt that a listing shows: its lines that firstline and lastline, or
// linerange, keep, counted from the excerpt's first line as shown.
#pragma once

#include "excerpt.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// Lines `first` to `last` of an excerpt, both included, counting from 1.
struct LineRange {
    std::int64_t first = 1;
    std::int64_t last = std::numeric_limits<std::int64_t>::max();
};

/// The ranges that firstline and lastline give (each one empty for the excerpt's first or last
/// line), or linerange when it is not empty: ranges apart by commas, each N, N-M, N- or -M,
/// blanks allowed around the numbers. Answers the ranges, or nothing and in `malformed` why.
std::vector<LineRange> readRanges(std::string_view firstline, std::string_view lastline,
                                  std::string_view linerange, std::string& malformed);

/// `cut`'s spans and text, cut down to what the ranges keep of each excerpt: a span a part, in
/// the order of the ranges for each excerpt, its `line` the source line of its first line;
/// `parts[i]` is the excerpt that part i comes from. A part keeps its excerpt's `closed`.
struct Parts {
    std::vector<Span> spans;
    std::vector<size_t> excerpt;
    std::vector<std::int64_t> first; // its first line in `cut.text`, from 1
};
Parts keptParts(const Excerpts& cut, std::span<const LineRange> ranges);

} // namespace snipcut
