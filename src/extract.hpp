// Finding snippets in the source and copying them out.
#pragma once

#include "linereader.hpp"
#include "sys.hpp"

#include <cstdint>
#include <string_view>

namespace snipcut {

/// An output file and the name its messages give.
struct Output {
    int fd;
    std::string_view name;
};

/// Reads lines until one whose trimmed form is `startMarker`, which is then the reader's
/// current line. Answers how many lines it passed over, or -1 when no line was left.
std::int64_t gotoStart(LineReader& reader, std::string_view startMarker);

/// Copies every snippet, from a start marker line to the next end marker line, into
/// `codeDest`, each marker rewritten to "// ...", and writes the number of lines before the
/// first snippet to `lineDest`. Reads to the end of the source or until reading fails, leaving
/// the reader's error to the caller. Stops at the first failed write and answers it.
FileError extractSnippets(LineReader& reader, std::string_view startMarker,
                          std::string_view endMarker, Output codeDest, Output lineDest);

} // namespace snipcut
