#include "markdown.hpp"

#include <algorithm>
#include <cmark.h>
#include <memory>
#include <tuple>

namespace snipcut {

std::pair<size_t, size_t> fenceRun(std::string_view line) {
    size_t at = line.find_first_of("`~");
    if (at == std::string_view::npos) {
        return {line.size(), 0};
    }
    size_t end = line.find_first_not_of(line[at], at);
    return {at, (end == std::string_view::npos ? line.size() : end) - at};
}

namespace {

// Where each line of `doc` starts, and one past its end.
std::vector<size_t> lineStarts(std::string_view doc) {
    std::vector<size_t> starts{0};
    for (size_t at = doc.find('\n'); at != std::string_view::npos; at = doc.find('\n', at + 1)) {
        starts.push_back(at + 1);
    }
    starts.push_back(doc.size() + 1);
    return starts;
}

// Line `number` (from 1) of `doc`, without its line end, and that line end; empty past the end.
std::pair<std::string_view, std::string_view>
lineAt(std::string_view doc, const std::vector<size_t>& starts, int number) {
    auto index = static_cast<size_t>(number - 1);
    if (number < 1 || index + 1 >= starts.size() || starts[index] >= doc.size()) {
        return {};
    }
    size_t end = std::min(starts[index + 1] - 1, doc.size());
    std::string_view line = doc.substr(starts[index], end - starts[index]);
    std::string_view lineEnd = doc.substr(end, starts[index + 1] - end);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
        lineEnd = doc.substr(end - 1, lineEnd.size() + 1);
    }
    return {line, lineEnd};
}

// Whether `line` closes the fence that `opening` opens: only container marks and blanks
// before a run of the same character at least as long, and blanks after it.
bool isClosingFence(std::string_view opening, std::string_view line) {
    auto [open, openLength] = fenceRun(opening);
    size_t at = line.find_first_not_of(" \t>");
    if (openLength == 0 || at == std::string_view::npos || line[at] != opening[open]) {
        return false;
    }
    auto [close, closeLength] = fenceRun(line);
    // A line outside the opening's block quote ends the quote, and the block with it.
    auto quotes = [](std::string_view prefix) {
        return std::count(prefix.begin(), prefix.end(), '>');
    };
    return close == at && closeLength >= openLength &&
           quotes(opening.substr(0, open)) == quotes(line.substr(0, close)) &&
           line.find_first_not_of(" \t", at + closeLength) == std::string_view::npos;
}

} // namespace

std::vector<FencedBlock> fencedBlocks(std::string_view doc) {
    std::vector<FencedBlock> blocks;
    std::vector<size_t> starts = lineStarts(doc);
    std::unique_ptr<cmark_node, decltype(&cmark_node_free)> root(
        cmark_parse_document(doc.data(), doc.size(), CMARK_OPT_DEFAULT), cmark_node_free);
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(root.get()),
                                                                 cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK) {
            continue;
        }
        const char* info = cmark_node_get_fence_info(node);
        const char* literal = cmark_node_get_literal(node);
        FencedBlock block;
        block.line = cmark_node_get_start_line(node);
        block.endLine = cmark_node_get_end_line(node);
        block.info = info != nullptr ? info : "";
        block.literal = literal != nullptr ? literal : "";
        // cmark keeps no mark of a closing fence: a closed block has one line more than its
        // content and its opening fence, and that line is a fence.
        auto contentLines = std::count(block.literal.begin(), block.literal.end(), '\n');
        std::tie(block.opening, block.openingEnd) = lineAt(doc, starts, block.line);
        block.closing = lineAt(doc, starts, block.endLine).first;
        block.previous = lineAt(doc, starts, block.line - 1).first;
        std::string_view beforePrevious = lineAt(doc, starts, block.line - 2).first;
        block.previousFollowsBlank =
            block.line <= 2 || beforePrevious.find_first_not_of(" \t>") == std::string_view::npos;
        block.closed = block.endLine - block.line - 1 == contentLines &&
                       isClosingFence(block.opening, block.closing);
        // Indented code has no fence line: its first line is content.
        if (block.endLine - block.line + 1 > contentLines && fenceRun(block.opening).second >= 3) {
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

} // namespace snipcut
