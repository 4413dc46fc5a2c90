#include "markdown.hpp"

#include <algorithm>
#include <cmark.h>
#include <memory>

namespace snipcut {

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

// Line `number` (from 1) of `doc`, without its line end; empty past the end.
std::string_view lineAt(std::string_view doc, const std::vector<size_t>& starts, int number) {
    auto index = static_cast<size_t>(number - 1);
    if (number < 1 || index + 1 >= starts.size() || starts[index] >= doc.size()) {
        return {};
    }
    std::string_view line = doc.substr(starts[index], starts[index + 1] - 1 - starts[index]);
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// Whether `line` closes the fence that `opening` opens: only container marks and blanks
// before a run of the same character at least as long, and blanks after it.
bool isClosingFence(std::string_view opening, std::string_view line) {
    size_t open = opening.find_first_of("`~");
    size_t at = line.find_first_not_of(" \t>");
    if (open == std::string_view::npos || at == std::string_view::npos ||
        line[at] != opening[open]) {
        return false;
    }
    size_t openLength = opening.find_first_not_of(opening[open], open);
    openLength = (openLength == std::string_view::npos ? opening.size() : openLength) - open;
    size_t end = line.find_first_not_of(line[at], at);
    end = end == std::string_view::npos ? line.size() : end;
    return end - at >= openLength && line.find_first_not_of(" \t", end) == std::string_view::npos;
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
        block.closed =
            block.endLine - block.line - 1 == contentLines &&
            isClosingFence(lineAt(doc, starts, block.line), lineAt(doc, starts, block.endLine));
        // Indented code has no fence, and so no info string to name an excerpt with.
        if (!block.info.empty()) {
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

} // namespace snipcut
