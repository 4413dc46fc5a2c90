// The fenced code blocks of a Markdown document, as CommonMark (cmark) reads them, with what a
// line needs in front of it to be one of a block's content lines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

struct FencedBlock {
    int line = 0;        // of the opening fence, from 1
    int endLine = 0;     // of the closing fence, or of the last line when it has none
    bool closed = false; // a closing fence ends it; otherwise its container or the document does
    std::string info;    // the info string, its escapes resolved
    std::string literal; // the content, each line ending in a line feed
    // The fence lines as they stand in the document, without their line ends, and the opening
    // line's line end ("\r\n", "\n", "\r", or nothing at the very end); views into the document.
    std::string_view opening, closing, openingEnd;
    size_t openingFence = 0, closingFence = 0; // where the run of ` or ~ starts in each line
    size_t fenceLength = 0;
    char fence = '`';
    // What goes before a content line: its containers' marks and indentation ("> ", a list
    // item's width in blanks), then the opening fence's own indentation. Empty when the block's
    // containers could not be followed line by line (`placed` false).
    std::string prefix;
    int fenceIndent = 0; // the blanks of the opening fence's indentation (0 to 3)
    bool placed = false;
    // A tab follows a > on the opening fence line: renderers other than cmark read the
    // fence's indentation, and so its content's, one column otherwise.
    bool tabAfterQuote = false;
    // The nearest line before the opening fence that is not blank, container marks aside
    // (empty when there is none), its number, and what renderers show of it: nothing (a link
    // reference definition), text, or code.
    std::string_view previous;
    int previousLine = 0;
    // An HTML block's lines are shown as HTML, but those that start within a comment, a
    // script, a style, a tag or another construct renderers show nothing of: hidden.
    enum class Shown { nothing, text, code, html, hidden } previousShown = Shown::nothing;
    // Where renderers show nothing of that line, it and the lines before it (two at most, as a
    // definition spreads its label, destination and title) that renderers show nothing of
    // either, from the first one's start to the last one's end, and the first one's number.
    std::string_view previousRun;
    int previousRunLine = 0;
};

/// Calls `visit` with each fenced code block of `doc` in document order, in lists and block
/// quotes too; indented code, HTML blocks and fences inside other blocks' content are not among
/// them; and `outside`, where given, with each line that is not blank, no line of code and not
/// hidden, its number and what renderers show of it (nothing, for a link reference definition,
/// text or HTML),
/// in order, each part's after its blocks. Lines end in LF, CRLF or a lone CR, as in
/// CommonMark. The document is parsed about `partSize` bytes at a time, each part ending where
/// a parse may start again as if at the top (cmark's tree of a part takes several times its
/// size); a part in which no such line comes grows until one does.
void forEachFencedBlock(
    std::string_view doc, const std::function<void(FencedBlock&)>& visit,
    const std::function<void(std::string_view, int, FencedBlock::Shown)>& outside = {},
    size_t partSize = size_t{1} << 20);

/// The length of the fence that `line`, standing as a content line of `block` after its
/// prefix, would close: at most three columns of indentation, then a run of the fence's
/// character, then blanks only; 0 when it closes none.
size_t closingRun(const FencedBlock& block, std::string_view line);

/// The title `title`, written with its delimiters ("(...)", "\"...\"", "'...'") as a link
/// reference definition holds it, as CommonMark reads it: backslash escapes, and entity and
/// numeric character references, resolved; nothing when it is no title.
std::optional<std::string> titleAsRead(std::string_view title);

} // namespace snipcut
