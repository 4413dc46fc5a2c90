// Finding snippets in the source and copying them out.
#pragma once

#include "linereader.hpp"
#include "sys.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// An output file and the name its messages give; or, when `memory` is set, the end of that
/// string, which every write appends to.
struct Output {
    int fd;
    std::string_view name;
    std::string* memory = nullptr;
};

/// Where one snippet lies in the source.
struct Span {
    std::int64_t line;  // of its start marker line, counting from 1
    std::int64_t lines; // that it was copied from, both marker lines included
    bool closed;        // whether its end marker line came
};

/// The marker lines of one comment form: "// START", "// END", and what both become, "// ...".
struct MarkerForm {
    std::string_view start, end, elision;
};

/// Reads lines until one whose trimmed form is `startMarker`, which is then the reader's
/// current line. Answers how many lines it passed over, or -1 when no line was left.
std::int64_t gotoStart(LineReader& reader, std::string_view startMarker);

/// Copies every snippet, from a start marker line to the next end marker line, into
/// `codeDest`, each marker rewritten to "// ...", and writes the number of lines before the
/// first snippet to `lineDest`. Reads to the end of the source or until reading fails, leaving
/// the reader's error to the caller. Stops at the first failed write and answers it. With
/// `spans`, appends where each snippet lies.
FileError extractSnippets(LineReader& reader, std::string_view startMarker,
                          std::string_view endMarker, Output codeDest, Output lineDest,
                          std::vector<Span>* spans = nullptr);

/// The same for several comment forms: a snippet starts at a start marker line of any of
/// them and ends at the next end marker line of any, each marker line rewritten to its own
/// form's elision. `needle` is a part of every start marker line, so that the search passes
/// over the lines without it unseen.
FileError extractSnippets(LineReader& reader, std::span<const MarkerForm> forms,
                          std::string_view needle, Output codeDest, Output lineDest,
                          std::vector<Span>* spans = nullptr);

} // namespace snipcut
