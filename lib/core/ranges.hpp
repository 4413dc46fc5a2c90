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
/// blanks allowed around the numbers. Answers the ranges, or nothing and in `malformed` why:
/// a range that runs backwards is malformed too.
std::vector<LineRange> readRanges(std::string_view firstline, std::string_view lastline,
                                  std::string_view linerange, std::string& malformed);

/// The settings that gave the ranges, as messages name them: "linerange=2-3",
/// "firstline=2 lastline=3"; "" when none was given.
std::string rangesText(std::string_view firstline, std::string_view lastline,
                       std::string_view linerange);

/// `cut`'s spans and text, cut down to what the ranges keep of each excerpt: a span a part,
/// each line of an excerpt once and in order (overlapping or adjoining ranges are one part),
/// its `line` the source line of its first line; `parts[i]` is the excerpt that part i comes
/// from. A part keeps its excerpt's `closed`.
struct Parts {
    std::vector<Span> spans;
    std::vector<size_t> excerpt;
    std::vector<std::int64_t> first; // its first line in `cut.text`, from 1
};
Parts keptParts(const Excerpts& cut, std::span<const LineRange> ranges);

/// The text of each of `parts` of `cut`, in order: views into `cut.text`, each line with its
/// line feed.
std::vector<std::string_view> partTexts(const Excerpts& cut, const Parts& parts);

/// Why ranges given as `given` (rangesText) keep too little of `cut`, whose parts are `parts`,
/// cut out of `source`: a range past the end of every excerpt, or an excerpt of which no line
/// is kept; "" when each range and each excerpt shows a line, or no range was given.
std::string rangesProblem(const Excerpts& cut, const Parts& parts,
                          std::span<const LineRange> ranges, std::string_view given,
                          std::string_view source);

} // namespace snipcut
