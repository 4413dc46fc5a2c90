// The fenced code blocks of a Markdown document, as CommonMark (cmark) reads them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace snipcut {

struct FencedBlock {
    int line = 0;        // of the opening fence, from 1
    int endLine = 0;     // of the closing fence, or of the last line when it has none
    bool closed = false; // a closing fence ends it; otherwise it runs to its container's end
    std::string info;    // the info string, its escapes resolved
    std::string literal; // the content, each line ending in a line feed
    // The fence lines as they stand in the document, without their line ends, and the opening
    // line's line end ("\r\n", "\n", or nothing at the very end); views into the document.
    std::string_view opening, closing, openingEnd;
    // The line before the opening fence (empty for the first line), and whether the line
    // before that is blank, container marks aside, or absent.
    std::string_view previous;
    bool previousFollowsBlank = false;
};

/// Where the run of ` or ~ of a fence line starts, and its length (0 when there is none).
std::pair<size_t, size_t> fenceRun(std::string_view line);

/// Every fenced code block of `doc` in document order, in lists and block quotes too; indented
/// code, HTML blocks and fences inside other blocks' content are not among them.
std::vector<FencedBlock> fencedBlocks(std::string_view doc);

} // namespace snipcut
