// The excerpts of a source for the programs that carry them into documents: cut in memory by
// the very code that snipcut runs, with where each one lies, and shaped for a listing.
#pragma once

#include "extract.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// What snipcut writes for a source and two words, and where each excerpt lies.
struct Excerpts {
    std::string text;        // code.snippet
    std::string lineno;      // code.lineno
    std::vector<Span> spans; // in the order of `text`, `lines` of it each
    std::string error;       // snipcut's message of a failure ("open PATH: REASON", ...), or empty
};

/// Cuts the excerpts bracketed by "// START" and "// END" out of the file at `source`.
Excerpts cutExcerpts(const std::string& source, std::string_view start, std::string_view end);

/// A source read whole, with where its marker lines stand, for cutting many pairs of words
/// out of it, each from only the part of it that the pair's excerpts span.
struct IndexedSource {
    std::string path;
    std::string bytes;
    bool whole = false; // read, with no line too long: else each cut reads the file itself
    struct Marker {
        std::int64_t line; // from 1
        size_t begin, end; // of the line, its line end included
    };
    std::map<std::string, std::vector<Marker>, std::less<>> markers; // by trimmed line
};

/// Reads and indexes the source at `path`.
IndexedSource indexSource(const std::string& path);

/// What cutExcerpts answers for the source, byte for byte.
Excerpts cutExcerpts(const IndexedSource& source, std::string_view start, std::string_view end);

/// How a listing shows each excerpt.
struct Shape {
    bool markers = true; // keep its "// ..." lines
    bool dedent = false; // remove the indentation its lines share
    int tabSize = 8;     // the tab stops a dedent expands tabs to, so that alignment stays
};

/// `cut` shaped excerpt by excerpt: without the marker lines it does not keep (a span's `line`
/// then names its first kept line), dedented. `lineno` stays snipcut's.
Excerpts shaped(const Excerpts& cut, Shape shape);

} // namespace snipcut
