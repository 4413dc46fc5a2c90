// The excerpts of a source for the programs that carry them into documents: cut from bytes in
// memory by the very code that snipcut runs, with where each one lies, and shaped for a
// listing. Nothing here touches a file: source.hpp reads them.
#pragma once

#include "comments.hpp"
#include "extract.hpp"
#include "linereader.hpp"

#include <cstdint>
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

/// Cuts the excerpts bracketed by "// START" and "// END" out of the bytes of a source, as
/// snipcut cuts them out of a file that holds them; nothing is read or written. With
/// `comments`, the marker lines of each of them mark too ("# START", "<!-- START -->"), each
/// rewritten to its own form ("# ...", "<!-- ... -->"). The one failure is a line too long,
/// told as snipcut tells it.
Excerpts cutExcerpts(std::string_view source, std::string_view start, std::string_view end,
                     const std::vector<Comment>& comments = {{"//", ""}});

/// The same, for what `reader` reads; a failed read is the reader's `error`, for the caller.
Excerpts cutExcerpts(LineReader& reader, std::string_view start, std::string_view end,
                     const std::vector<Comment>& comments);

/// The same, for bytes that are the source's from its line `firstLine` on: the lines are
/// counted as the source's.
Excerpts cutExcerpts(std::string_view part, std::int64_t firstLine, std::string_view start,
                     std::string_view end, const std::vector<Comment>& comments = {{"//", ""}});

/// The message for the last excerpt of `cut`, the only one that can, running to the end of
/// the source for want of its end marker, naming the source `source` and the marker line
/// `endMarker` ("// END", "# END"); "" when it does not.
std::string missingEndMarker(const Excerpts& cut, std::string_view source,
                             std::string_view endMarker);

/// The message for a cut of `source` that found no excerpt between the marker lines
/// `startMarker` and `endMarker`: "no excerpt between // START and // END in SOURCE".
std::string noExcerpt(std::string_view source, std::string_view startMarker,
                      std::string_view endMarker);

/// How a listing shows each excerpt.
struct Shape {
    bool markers = true; // keep its "// ..." lines
    int dedent = 0;      // the columns of indentation to remove, or dedentShared
    int tabSize = 8;     // the tab stops a dedent expands tabs to, so that alignment stays
};

/// A dedent of the indentation that an excerpt's lines share, however deep.
constexpr int dedentShared = -1;

/// The source line of the first line that `shape` shows of `cut` with more than blanks and less
/// indentation than its dedent of a number of columns removes; 0 for none.
std::int64_t lineShortOfDedent(const Excerpts& cut, Shape shape);

/// Reads a tab size, a number from 1 to 64, into `size`; answers "" or what it takes, "a number
/// from 1 to 64, not 'VALUE'".
std::string readTabSize(std::string_view value, int& size);

/// `cut` shaped excerpt by excerpt: without the marker lines it does not keep (a span's `line`
/// then names its first kept line), dedented. A dedent removes blanks alone: a line with less
/// indentation keeps its text. `lineno` stays snipcut's.
Excerpts shaped(const Excerpts& cut, Shape shape);

} // namespace snipcut
