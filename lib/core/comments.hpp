// The comments that mark excerpts, by the language of the source: `// WORD` in every source,
// and the language's own comment lines, `# WORD`, `-- WORD`, `<!-- WORD -->` and the rest.
#pragma once

#include "extract.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// A comment form: its opening, and for a block comment its close (empty for a line comment).
struct Comment {
    std::string open;
    std::string close;
    bool operator==(const Comment&) const = default;
};

/// The comments that mark excerpts in the source `path`, by its name: `//` first, then its
/// language's own (none beyond `//` for the C family and for names the table does not know).
std::vector<Comment> commentsFor(std::string_view path);

/// The same for a source in `language`, as a listing names it: its extension in any case
/// ("py", "SQL") or its name ("python", "shell", "haskell").
std::vector<Comment> commentsForLanguage(std::string_view language);

/// A comment as a user gives it, "LEAD" or "OPEN CLOSE"; false for anything else.
bool readComment(std::string_view text, Comment& comment);

/// The comments that mark excerpts when `given` is one: `//`, then it.
std::vector<Comment> commentsGiven(const Comment& given);

/// The comment as it is given: "#", "<!-- -->".
std::string commentText(const Comment& comment);

/// The marker line of `word` in `comment`: "OPEN WORD", or "OPEN WORD CLOSE".
std::string markerLine(const Comment& comment, std::string_view word);

/// The marker lines of `comments` for two words, as the cut matches them: for each comment
/// "OPEN START[ CLOSE]", "OPEN END[ CLOSE]" and the elision "OPEN ...[ CLOSE]".
struct MarkerLines {
    MarkerLines() = default;
    MarkerLines(const MarkerLines&) = delete; // `forms` would view another's lines
    MarkerLines& operator=(const MarkerLines&) = delete;
    std::vector<std::string> lines; // three a comment: start, end, elision
    std::vector<MarkerForm> forms;  // views into `lines`
    std::string needle;             // a part of every start marker line
};
void setMarkerLines(MarkerLines& markers, const std::vector<Comment>& comments,
                    std::string_view start, std::string_view end);

} // namespace snipcut
