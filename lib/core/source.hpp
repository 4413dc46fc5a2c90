// Excerpts cut out of source files: read as they are cut, or read whole and indexed by their
// marker lines where many pairs of words are cut out of one.
#pragma once

#include "excerpt.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// Cuts the excerpts bracketed by "// START" and "// END" (and the marker lines of
/// `comments`) out of the file at `source`, reading it as snipcut does, a bounded buffer at a
/// time.
Excerpts cutSourceFile(const std::string& source, std::string_view start, std::string_view end,
                       const std::vector<Comment>& comments = {{"//", ""}});

/// A source file read whole, with where its marker lines stand.
struct IndexedSource {
    std::string path;
    std::string bytes;
    std::vector<Comment> comments; // whose marker lines mark
    std::string error;    // snipcut's message of a failed read ("open PATH: REASON", ...), or empty
    bool indexed = false; // `markers` holds every marker line: read, and no line too long
    struct Marker {
        std::int64_t line; // from 1
        size_t begin, end; // of the line, its line end included
    };
    std::map<std::string, std::vector<Marker>, std::less<>> markers; // by trimmed line
};

/// Reads and indexes the source at `path`, for cutting many pairs of words out of it, each from
/// only the part of it that the pair's excerpts span.
IndexedSource indexSource(const std::string& path,
                          const std::vector<Comment>& comments = {{"//", ""}});

/// What cutSourceFile answers for the source, byte for byte.
Excerpts cutExcerpts(const IndexedSource& source, std::string_view start, std::string_view end);

} // namespace snipcut
