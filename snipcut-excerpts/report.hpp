// The excerpts of a run as the integrations read them: an index that TeX and Lua read line
// by line, and JSON for scripts.
#pragma once

#include "attributes.hpp"
#include "cutrun.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// The index's format line: a new form of index has a new number, so that what kept an older
/// one makes it again.
constexpr std::string_view indexHead = "snipcut-excerpts 3\n";

/// The index of a run directory, a line each, every message and comment on one line with
/// its backslashes, line feeds and carriage returns written \\, \n and \r:
///   snipcut-excerpts 3                the format and its version
///   comment OPEN [CLOSE]              per comment whose marker lines mark: "//", "#", ...
///   took NAME                         per --offer that is a setting: the host's attribute NAME
///                                     was the program's
///   rest TEXT                         when a fence's info string named the cut (--fence): the
///                                     rest of it, the host's own attributes, as written
///   numbers 1                         1 or 0, as the host numbers each line by its source line
///   excerpt LINE FIRST LAST CLOSED    per excerpt: its first source line, its first and last
///                                     line in code.snippet (from 1; LAST < FIRST when it
///                                     shows no line), 1 or 0 as its end marker came
///   part LINE FIRST LAST              after it, each part of it that the ranges keep: its
///                                     first source line, its first and last line in
///                                     code.snippet
///   warning MESSAGE                   per warning
///   end                               the index is whole
/// or, for a failed cut, the format line, "error MESSAGE" and "end".
std::string indexText(const Run& run);

/// The index of a cut that failed with `message`.
std::string failedIndex(std::string_view message);

/// The JSON of a cut that failed with `message`.
std::string failedJson(std::string_view message);

/// The excerpts' lines, each at the line of the source it comes from, and empty lines between
/// them: a listing of several excerpts is then one listing of their ranges, numbered by the
/// lines of this text.
std::string numberedText(const Excerpts& cut);

/// {"source": ..., "start": ..., "end": ..., "comments": ["//", ...], "lineno": N or null,
/// "numbers": true, "warnings": [...], "took": [NAME, ...] when an offer was a setting,
/// "rest": TEXT when a fence's info string named the cut,
/// "excerpts": [{"line": N, "lines": N, "closed": true,
/// "text": "...", "parts": [{"line": N, "lines": N, "text": "..."}, ...]}, ...]} on one line,
/// and a line feed; for a failed cut {"error": MESSAGE}. Bytes that are no UTF-8 become
/// U+FFFD; the run directory keeps them exact.
std::string jsonText(const Run& run, std::string_view source, std::string_view start,
                     std::string_view end);

/// {"source": ..., "start": ..., "end": ..., "settings": [WORD, ...], "rest": ...} on one line,
/// and a line feed: what a fence's info string names, its settings as written (NAME=VALUE or
/// NAME) and the rest of it, the host's own.
std::string fenceJson(const FenceNaming& fence);

} // namespace snipcut
