// The excerpts of a run as the integrations read them: an index that TeX and Lua read line
// by line, and JSON for scripts.
#pragma once

#include "excerpt.hpp"
#include "ranges.hpp"

#include <string>
#include <string_view>

namespace snipcut {

/// A cut as snipcut-excerpts reports it: the excerpts, shaped; the parts of them that a listing
/// shows; and the warning of an excerpt that runs to the end of the source.
struct Run {
    Excerpts cut;
    Parts parts;
    std::string warning;
    std::vector<Comment> comments = {{"//", ""}}; // whose marker lines marked
};

/// The index of a run directory, a line each:
///   snipcut-excerpts 2                the format and its version
///   comment OPEN [CLOSE]              per comment whose marker lines mark: "//", "#", ...
///   excerpt LINE FIRST LAST CLOSED    per excerpt: its first source line, its first and last
///                                     line in code.snippet (from 1; LAST < FIRST when it
///                                     shows no line), 1 or 0 as its end marker came
///   part LINE FIRST LAST              after it, each part of it that the ranges keep: its
///                                     first source line, its first and last line in
///                                     code.snippet
///   warning MESSAGE                   when an excerpt runs to the end of the source
///   end                               the index is whole
/// or, for a failed cut, the format line, "error MESSAGE" and "end".
std::string indexText(const Run& run);

/// The excerpts' lines, each at the line of the source it comes from, and empty lines between
/// them: a listing of several excerpts is then one listing of their ranges, numbered by the
/// lines of this text.
std::string numberedText(const Excerpts& cut);

/// {"source": ..., "start": ..., "end": ..., "comments": ["//", ...], "lineno": N or null,
/// "excerpts": [{"line": N,
/// "lines": N, "closed": true, "text": "...", "parts": [{"line": N, "lines": N}, ...]}, ...]},
/// and a line feed. Bytes that are no UTF-8 become U+FFFD; the run directory keeps them exact.
std::string jsonText(const Run& run, std::string_view source, std::string_view start,
                     std::string_view end);

} // namespace snipcut
