#include "markdown.hpp"

#include <algorithm>
#include <cctype>
#include <cmark.h>
#include <functional>
#include <memory>
#include <optional>

namespace snipcut {

namespace {

// Where a line starts, where its text ends and where the next line starts. CommonMark ends a
// line at LF, CRLF or a lone CR.
struct LineSpan {
    size_t begin, end, next;
};

// The line of `doc` that starts at `at`.
LineSpan lineFrom(std::string_view doc, size_t at) {
    size_t end = std::min(doc.find_first_of("\r\n", at), doc.size());
    bool crlf = end + 1 < doc.size() && doc[end] == '\r' && doc[end + 1] == '\n';
    return {at, end, end == doc.size() ? end : end + (crlf ? 2 : 1)};
}

// A byte order mark is no content: cmark passes over it, and so does the first line.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::vector<LineSpan> lineSpans(std::string_view doc) {
    std::vector<LineSpan> lines;
    for (size_t at = doc.starts_with(byteOrderMark) ? byteOrderMark.size() : 0; at < doc.size();
         at = lines.back().next) {
        lines.push_back(lineFrom(doc, at));
    }
    return lines;
}

// Line `number` (from 1) of `doc` without its line end; empty past either end.
std::string_view lineText(std::string_view doc, const std::vector<LineSpan>& lines, int number) {
    if (number < 1 || static_cast<size_t>(number) > lines.size()) {
        return {};
    }
    const LineSpan& span = lines[static_cast<size_t>(number - 1)];
    return doc.substr(span.begin, span.end - span.begin);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A place in a line: a byte and the column it stands at, tabs stopping every four columns.
// A tab can be half consumed: the cursor stays on it, its column advanced.
struct Cursor {
    size_t byte = 0;
    int column = 0;
};

// The columns of blanks from `at` to the next other character, where `to` is left.
int blankColumns(std::string_view line, Cursor at, Cursor& to) {
    int start = at.column;
    for (; at.byte < line.size() && isBlank(line[at.byte]); ++at.byte) {
        at.column = line[at.byte] == '\t' ? (at.column / 4 + 1) * 4 : at.column + 1;
    }
    to = at;
    return at.column - start;
}

// Consumes `columns` columns of blanks, splitting a tab where needed; false when something
// else comes first.
bool consumeBlanks(std::string_view line, Cursor& at, int columns) {
    while (columns > 0) {
        if (at.byte >= line.size() || !isBlank(line[at.byte])) {
            return false;
        }
        int width = line[at.byte] == '\t' ? 4 - at.column % 4 : 1;
        int taken = std::min(width, columns);
        at.column += taken;
        columns -= taken;
        at.byte += taken == width ? 1 : 0;
    }
    return true;
}

// A block quote or a list item that holds the fenced block. An item's continuation lines
// carry `width` columns of indentation.
struct Container {
    bool quote = false;
    int startLine = 0;
    int width = 0;
    int indent = 0; // of a quote's > on the line last read
};

// A block quote's mark: up to three columns of indentation, >, and one column of blank.
bool readQuote(std::string_view line, Cursor& at, Container& quote) {
    Cursor mark;
    int indent = blankColumns(line, at, mark);
    if (indent > 3 || mark.byte >= line.size() || line[mark.byte] != '>') {
        return false;
    }
    quote.indent = indent;
    at = {mark.byte + 1, mark.column + 1};
    if (at.byte < line.size() && isBlank(line[at.byte])) {
        consumeBlanks(line, at, 1);
    }
    return true;
}

// A list item's marker on its first line, and the blanks after it: one to four columns of
// them belong to the marker, or one when there are more (indented code) or none follow.
// Answers the item's width, or -1 when the line holds no marker.
int readMarker(std::string_view line, Cursor& at) {
    Cursor mark;
    int indent = blankColumns(line, at, mark);
    size_t end = mark.byte;
    while (end < line.size() && end - mark.byte < 9 && line[end] >= '0' && line[end] <= '9') {
        ++end;
    }
    bool ordered = end > mark.byte && end < line.size() && (line[end] == '.' || line[end] == ')');
    bool bullet = end == mark.byte && end < line.size() &&
                  std::string_view("-+*").find(line[end]) != std::string_view::npos;
    if (indent > 3 || !(ordered || bullet)) {
        return -1;
    }
    ++end;
    int markerWidth = static_cast<int>(end - mark.byte);
    at = {end, mark.column + markerWidth};
    Cursor after;
    int blanks = blankColumns(line, at, after);
    if (blanks >= 5 || blanks < 1 || after.byte >= line.size()) {
        consumeBlanks(line, at, std::min(blanks, 1));
        return indent + markerWidth + 1;
    }
    at = after;
    return indent + markerWidth + blanks;
}

// Follows line `number` through `containers`: each quote's mark, each item's marker on its
// first line or its width after. False when a container does not go on in it.
bool readContainers(std::string_view line, int number, std::vector<Container>& containers,
                    Cursor& at) {
    for (Container& container : containers) {
        if (container.quote) {
            if (!readQuote(line, at, container)) {
                return false;
            }
        } else if (number == container.startLine) {
            if (readMarker(line, at) < 0) {
                return false;
            }
        } else if (!consumeBlanks(line, at, container.width)) {
            return false; // the lines read here are never blank
        }
    }
    return true;
}

// The quotes and items around `node`, outermost first, each item's width read from its
// first line; false when a line does not read as cmark read it.
bool containersOf(cmark_node* node, std::string_view doc, const std::vector<LineSpan>& lines,
                  std::vector<Container>& containers) {
    for (cmark_node* up = cmark_node_parent(node); up != nullptr; up = cmark_node_parent(up)) {
        cmark_node_type type = cmark_node_get_type(up);
        if (type == CMARK_NODE_BLOCK_QUOTE || type == CMARK_NODE_ITEM) {
            containers.insert(containers.begin(),
                              {type == CMARK_NODE_BLOCK_QUOTE, cmark_node_get_start_line(up)});
        }
    }
    for (size_t i = 0; i < containers.size(); ++i) {
        if (containers[i].quote) {
            continue;
        }
        std::vector<Container> outer(containers.begin(),
                                     containers.begin() + static_cast<std::ptrdiff_t>(i));
        int number = containers[i].startLine;
        std::string_view line = lineText(doc, lines, number);
        Cursor at;
        if (!readContainers(line, number, outer, at)) {
            return false;
        }
        containers[i].width = readMarker(line, at);
        if (containers[i].width < 0) {
            return false;
        }
    }
    return true;
}

// A fence line after its containers: at most three columns of indentation, then a run of
// ` or ~ at least three long. Answers the indentation, or -1.
int readFence(std::string_view line, Cursor at, size_t& start, size_t& length) {
    Cursor fence;
    int indent = blankColumns(line, at, fence);
    if (indent > 3 || fence.byte >= line.size() ||
        (line[fence.byte] != '`' && line[fence.byte] != '~')) {
        return -1;
    }
    start = fence.byte;
    length = std::min(line.find_first_not_of(line[start], start), line.size()) - start;
    return length >= 3 ? indent : -1;
}

// What a content line of a block in `containers` needs before it, as the opening fence line
// `line` (number `number`) writes it: its quotes' marks as they stand (">>" stays ">>"), a
// list item's marker as blanks, and a blank after a > that has none where no > follows. A line with
// a tab among its marks gets them in the plain form, "> " a quote and a list item's width in
// blanks, which keeps every column.
std::string writtenMarks(std::string_view line, int number, std::vector<Container> containers) {
    std::string plain;
    for (const Container& container : containers) {
        plain.append(static_cast<size_t>(container.quote ? container.indent : container.width),
                     ' ');
        plain.append(container.quote ? "> " : "");
    }
    std::string written;
    Cursor at;
    for (size_t i = 0; i < containers.size(); ++i) {
        size_t from = at.byte;
        std::vector<Container> one(1, containers[i]);
        if (!readContainers(line, number, one, at)) {
            return plain;
        }
        std::string_view marks = line.substr(from, at.byte - from);
        if (marks.find('\t') != std::string_view::npos || at.column != static_cast<int>(at.byte)) {
            return plain;
        }
        written.append(containers[i].quote ? std::string(marks) : std::string(marks.size(), ' '));
        // A > that the fence line follows without a blank takes one where content or an
        // item's indentation comes after it: a > takes one blank of what follows as its own.
        bool nextQuote = i + 1 < containers.size() && containers[i + 1].quote;
        if (containers[i].quote && !marks.ends_with(' ') && !nextQuote) {
            written.push_back(' ');
        }
    }
    return written;
}

// Reads where `block` stands: its fences, its containers, what its content lines need.
// False when its first line is no fence after all: indented code.
bool placeBlock(cmark_node* node, std::string_view doc, const std::vector<LineSpan>& lines,
                FencedBlock& block) {
    std::vector<Container> containers;
    Cursor at;
    if (!containersOf(node, doc, lines, containers) ||
        !readContainers(block.opening, block.line, containers, at)) {
        return true; // a fenced block all the same, whose lines cannot be written
    }
    if (readFence(block.opening, at, block.openingFence, block.fenceLength) < 0) {
        return false;
    }
    // cmark takes from each content line as many blanks as the fence has bytes of
    // indentation: a tab half consumed by the container counts one.
    block.fenceIndent = static_cast<int>(block.openingFence - at.byte);
    block.fence = block.opening[block.openingFence];
    auto contentLines = std::count(block.literal.begin(), block.literal.end(), '\n');
    Cursor close;
    size_t closeLength = 0;
    // cmark keeps no mark of a closing fence: a closed block has one line more than its
    // content and its opening fence, and that line closes it.
    block.closed = block.endLine - block.line - 1 == contentLines &&
                   readContainers(block.closing, block.endLine, containers, close) &&
                   readFence(block.closing, close, block.closingFence, closeLength) >= 0 &&
                   block.closing[block.closingFence] == block.fence &&
                   closeLength >= block.fenceLength &&
                   block.closing.find_first_not_of(" \t", block.closingFence + closeLength) ==
                       std::string_view::npos;
    block.prefix = writtenMarks(block.opening, block.line, containers);
    for (size_t mark = block.opening.find('>'); mark < at.byte;
         mark = block.opening.find('>', mark + 1)) {
        block.tabAfterQuote = block.tabAfterQuote ||
                              (mark + 1 < block.opening.size() && block.opening[mark + 1] == '\t');
    }
    block.prefix.append(static_cast<size_t>(block.fenceIndent), ' ');
    block.placed = true;
    return true;
}

} // namespace

size_t closingRun(const FencedBlock& block, std::string_view line) {
    Cursor at{0, static_cast<int>(block.prefix.size())};
    Cursor fence;
    int indent = block.fenceIndent + blankColumns(line, at, fence);
    if (indent > 3 || fence.byte >= line.size() || line[fence.byte] != block.fence) {
        return 0;
    }
    size_t end = std::min(line.find_first_not_of(block.fence, fence.byte), line.size());
    return line.find_first_not_of(" \t", end) == std::string_view::npos ? end - fence.byte : 0;
}

namespace {

using Tree = std::unique_ptr<cmark_node, decltype(&cmark_node_free)>;

// The last line of a part's tree where a block starts that a parse from that line alone reads
// as the whole document's parse does; 0 for none. cmark reads blocks line by line, so a block
// that starts in a part starts there in the whole document too, with every block before it
// closed; and a block whose containers are the document and block quotes (themselves, or with
// a list whose item it is) starts the same way at the top of a document, each > standing on
// its line. An item's other children need the item's marker line. `usable` tells the lines a
// part may start with: cmark passes over a byte order mark at the top alone.
template <typename Usable> int lastCut(cmark_node* root, Usable usable) {
    int last = 0;
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(root),
                                                                 cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event != CMARK_EVENT_ENTER || node == root) {
            continue;
        }
        if (int line = cmark_node_get_start_line(node); usable(line)) {
            last = line;
        }
        cmark_node_type type = cmark_node_get_type(node);
        if (type != CMARK_NODE_BLOCK_QUOTE && type != CMARK_NODE_LIST) {
            cmark_iter_reset(iter.get(), node, CMARK_EVENT_EXIT);
        }
    }
    return last;
}

// The soft and hard line breaks within `node`.
int breaksIn(cmark_node* node) {
    int breaks = 0;
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> inside(cmark_iter_new(node),
                                                                   cmark_iter_free);
    for (cmark_event_type step; (step = cmark_iter_next(inside.get())) != CMARK_EVENT_DONE;) {
        cmark_node_type kind = cmark_node_get_type(cmark_iter_get_node(inside.get()));
        breaks += step == CMARK_EVENT_ENTER &&
                          (kind == CMARK_NODE_SOFTBREAK || kind == CMARK_NODE_LINEBREAK)
                      ? 1
                      : 0;
    }
    return breaks;
}

// Whether `text` starts with `word`, in any case.
bool startsWithWord(std::string_view text, std::string_view word) {
    return text.size() >= word.size() &&
           std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

// Where an HTML block's text stands, line by line, as a browser reads it: shown, or within a
// comment, a processing instruction, a declaration, CDATA, a script or a style, or a tag's
// own text, all of which renderers show nothing of.
struct HtmlReading {
    std::string_view until; // what ends the construct that hides the text; empty for none
    char quote = 0;         // within a tag, the quote of the attribute value being read
};

// The construct that `text`, at a <, opens, and what ends it; nothing for a < of the text.
std::optional<std::pair<std::string_view, std::string_view>> htmlOpening(std::string_view text) {
    constexpr std::pair<std::string_view, std::string_view> opens[] = {
        {"<!--", "-->"}, {"<?", "?>"},      {"<![cdata[", "]]>"},
        {"<!", ">"},     {"<script", "</"}, {"<style", "</"},
    };
    const auto* open = std::find_if(std::begin(opens), std::end(opens), [text](const auto& o) {
        return startsWithWord(text, o.first);
    });
    if (open != std::end(opens)) {
        return *open;
    }
    bool tag = text.size() > 1 &&
               (std::isalpha(static_cast<unsigned char>(text[1])) != 0 || text[1] == '/');
    return tag ? std::optional(std::pair<std::string_view, std::string_view>{"<", ">"})
               : std::nullopt;
}

// Reads `line` on from `reading`: whether the line starts where the text is shown.
bool readHtmlLine(std::string_view line, HtmlReading& reading) {
    bool shown = reading.until.empty();
    for (size_t at = 0; at < line.size();) {
        char c = line[at];
        if (reading.quote != 0) {
            reading.quote = c == reading.quote ? '\0' : reading.quote;
            ++at;
        } else if (reading.until == ">" && (c == '"' || c == '\'')) {
            reading.quote = c;
            ++at;
        } else if (!reading.until.empty()) {
            bool ends = startsWithWord(line.substr(at), reading.until);
            at += ends ? reading.until.size() : 1;
            // A script's or a style's end tag is a tag of its own.
            reading.until = !ends ? reading.until : reading.until == "</" ? ">" : "";
        } else if (auto open = c == '<' ? htmlOpening(line.substr(at)) : std::nullopt) {
            reading.until = open->second;
            at += open->first.size();
        } else {
            ++at;
        }
    }
    return shown;
}

// What renderers show of each line of a part (from 1): the lines of its blocks that hold text,
// HTML or code. cmark keeps no node of a link reference definition; `definitionAt` tells
// whether a line may start one; `lineAt` gives a line's text.
std::vector<FencedBlock::Shown> shownLines(cmark_node* root, size_t count,
                                           const std::function<bool(int)>& definitionAt,
                                           const std::function<std::string_view(int)>& lineAt) {
    std::vector<FencedBlock::Shown> shown(count + 1, FencedBlock::Shown::nothing);
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(root),
                                                                 cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        cmark_node_type type = cmark_node_get_type(node);
        bool leaf = type == CMARK_NODE_PARAGRAPH || type == CMARK_NODE_HEADING ||
                    type == CMARK_NODE_THEMATIC_BREAK || type == CMARK_NODE_HTML_BLOCK ||
                    type == CMARK_NODE_CODE_BLOCK;
        if (event != CMARK_EVENT_ENTER || !leaf) {
            continue;
        }
        int start = cmark_node_get_start_line(node);
        int end = cmark_node_get_end_line(node);
        if (type == CMARK_NODE_HEADING && end > start) {
            // A setext heading's end takes in the link reference definitions after it: it is
            // its text's lines and its underline.
            end = std::min(end, start + breaksIn(node) + 1);
        }
        if (type == CMARK_NODE_PARAGRAPH && end > start && definitionAt(start)) {
            // A paragraph's start takes in the link reference definitions before its text,
            // which is as many lines as it has breaks and one.
            start = std::max(start, end - breaksIn(node));
        }
        auto first = static_cast<size_t>(std::max(start, 1));
        auto last = std::min(static_cast<size_t>(std::max(end, 0)), count);
        HtmlReading html;
        for (size_t line = first; line <= last; ++line) {
            using Shown = FencedBlock::Shown;
            shown[line] = type == CMARK_NODE_CODE_BLOCK ? Shown::code : Shown::text;
            if (type == CMARK_NODE_HTML_BLOCK) {
                bool visible = readHtmlLine(lineAt(static_cast<int>(line)), html);
                shown[line] = visible ? Shown::html : Shown::hidden;
            }
        }
    }
    return shown;
}

// Whether line `number` of a part may start a link reference definition: after its container
// marks, a [.
bool startsDefinition(std::string_view doc, const std::vector<LineSpan>& lines, int number) {
    std::string_view text = lineText(doc, lines, number);
    size_t at = text.find_first_not_of(" \t>");
    return at != std::string_view::npos && text[at] == '[';
}

// Tells `outside` of each of the first `count` lines of a part, which starts at line
// `firstLine`, that is not blank and is no line of code: what renderers show nothing of, or
// show as text.
void tellOutside(std::string_view doc, const std::vector<LineSpan>& lines, size_t count,
                 const std::vector<FencedBlock::Shown>& shown, int firstLine,
                 const std::function<void(std::string_view, int, FencedBlock::Shown)>& outside) {
    if (!outside) {
        return;
    }
    for (size_t line = 1; line <= count; ++line) {
        std::string_view text = lineText(doc, lines, static_cast<int>(line));
        if (shown[line] != FencedBlock::Shown::code && shown[line] != FencedBlock::Shown::hidden &&
            text.find_first_not_of(" \t>") != std::string_view::npos) {
            outside(text, static_cast<int>(line) + firstLine - 1, shown[line]);
        }
    }
}

// A line of the document with what renderers show of it.
struct ShownLine {
    std::string_view text;
    int number = 0;
    FencedBlock::Shown shown = FencedBlock::Shown::nothing;
};

// The last lines of the parts read so far that a block starting the next part looks back on:
// after the blank lines that end them, up to three lines that are not blank, in order, and
// whether they end the part (no blank line after them).
struct Tail {
    std::vector<ShownLine> lines;
    bool adjacent = false;
};

// Where a block stands after what comes before it: the nearest line that is not blank, and
// the lines that renderers show nothing of that end there (a definition spreads over three at
// most). `at(n)` answers line n of the part, or for n of 0 and below the tail's lines, last
// first; `blank(n)` whether the part's line n is.
template <typename At, typename Blank>
void placeAfter(FencedBlock& block, int line, const Tail& tail, At at, Blank blank) {
    int before = line - 1;
    while (before >= 1 && blank(before)) {
        --before;
    }
    // The tail's lines are 0, -1, -2; a part's blank first lines step over to them.
    int oldest = -static_cast<int>(tail.lines.size()) + 1;
    if (before < oldest || (before == 0 && tail.lines.empty())) {
        return;
    }
    const ShownLine previous = at(before);
    block.previous = previous.text;
    block.previousLine = previous.number;
    block.previousShown = previous.shown;
    int first = before;
    // A run crosses into the tail only where no blank line stands between.
    auto joined = [&](int number) {
        return number >= oldest && (number >= 1 ? !blank(number) : number < 0 || tail.adjacent);
    };
    while (block.previousShown == FencedBlock::Shown::nothing && before - first < 2 &&
           joined(first - 1) && at(first - 1).shown == FencedBlock::Shown::nothing) {
        --first;
    }
    const char* start = at(first).text.data();
    block.previousRun = std::string_view(
        start, static_cast<size_t>(block.previous.data() + block.previous.size() - start));
    block.previousRunLine = at(first).number;
}

// The fenced blocks of the first `count` lines of one part of `doc`, which starts at line
// `firstLine`, after the parts before it, whose tail it takes and leaves for the next.
void visitPart(std::string_view doc, std::string_view part, std::vector<LineSpan> lines,
               cmark_node* root, int firstLine, size_t count, Tail& tail,
               const std::function<void(FencedBlock&)>& visit,
               const std::function<void(std::string_view, int, FencedBlock::Shown)>& outside) {
    auto offset = static_cast<size_t>(part.data() - doc.data());
    std::transform(lines.begin(), lines.end(), lines.begin(), [offset](const LineSpan& line) {
        return LineSpan{line.begin + offset, line.end + offset, line.next + offset};
    });
    std::vector<FencedBlock::Shown> shown = shownLines(
        root, lines.size(), [&](int number) { return startsDefinition(doc, lines, number); },
        [&](int number) { return lineText(doc, lines, number); });
    auto blank = [&](int number) {
        return lineText(doc, lines, number).find_first_not_of(" \t>") == std::string_view::npos;
    };
    auto at = [&](int number) {
        if (number >= 1) {
            return ShownLine{lineText(doc, lines, number), number + firstLine - 1,
                             shown[static_cast<size_t>(number)]};
        }
        return tail.lines[tail.lines.size() - 1 - static_cast<size_t>(-number)];
    };
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(root),
                                                                 cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK) {
            continue;
        }
        int line = cmark_node_get_start_line(node);
        if (static_cast<size_t>(line) > count) {
            break; // the next part's
        }
        const char* info = cmark_node_get_fence_info(node);
        const char* literal = cmark_node_get_literal(node);
        FencedBlock block;
        int endLine = cmark_node_get_end_line(node);
        block.info = info != nullptr ? info : "";
        block.literal = literal != nullptr ? literal : "";
        auto contentLines = std::count(block.literal.begin(), block.literal.end(), '\n');
        // Indented code has no fence line: its first line is content.
        if (endLine - line + 1 <= contentLines) {
            continue;
        }
        block.opening = lineText(doc, lines, line);
        block.closing = lineText(doc, lines, endLine);
        const LineSpan& opening = lines[static_cast<size_t>(line - 1)];
        block.openingEnd = doc.substr(opening.end, opening.next - opening.end);
        placeAfter(block, line, tail, at, blank);
        block.line = line;
        block.endLine = endLine;
        if (placeBlock(node, doc, lines, block)) {
            block.line += firstLine - 1;
            block.endLine += firstLine - 1;
            visit(block);
        }
    }
    tellOutside(doc, lines, count, shown, firstLine, outside);
    // The tail for the next part: its last lines that are not blank, after its blank ones.
    auto last = static_cast<int>(count);
    int end = last;
    while (end >= 1 && blank(end)) {
        --end;
    }
    if (end < 1) {
        tail.adjacent = tail.adjacent && end == last;
        return; // the part was blank lines: the tail stays, no longer adjacent
    }
    // A run of lines that reaches the part's first line goes on in the tail before it.
    std::vector<ShownLine> kept;
    int from = end;
    while (from > 1 && end - from < 2 && !blank(from - 1)) {
        --from;
    }
    if (from == 1 && tail.adjacent) {
        kept = tail.lines;
    }
    for (int number = from; number <= end; ++number) {
        kept.push_back(at(number));
    }
    kept.erase(kept.begin(), kept.end() - std::min<std::ptrdiff_t>(3, std::ssize(kept)));
    tail.lines = std::move(kept);
    tail.adjacent = end == last;
}

} // namespace

void forEachFencedBlock(
    std::string_view doc, const std::function<void(FencedBlock&)>& visit,
    const std::function<void(std::string_view, int, FencedBlock::Shown)>& outside,
    size_t partSize) {
    int firstLine = 1;
    Tail tail;
    for (size_t begin = 0; begin < doc.size();) {
        // A part ends at a line's end, and where it holds no line at which a parse may start
        // again, it grows to twice its size: a block that runs on costs no more than reading
        // it twice.
        for (size_t size = std::max<size_t>(partSize, 1);; size *= 2) {
            size_t end = size >= doc.size() - begin ? doc.size() : lineFrom(doc, begin + size).next;
            std::string_view part = doc.substr(begin, end - begin);
            Tree root(cmark_parse_document(part.data(), part.size(), CMARK_OPT_DEFAULT),
                      cmark_node_free);
            std::vector<LineSpan> lines = lineSpans(part);
            int cut = end == doc.size() ? 0 : lastCut(root.get(), [&](int line) {
                return line > 1 && !lineText(part, lines, line).starts_with(byteOrderMark[0]);
            });
            if (end < doc.size() && cut == 0) {
                continue;
            }
            size_t count = cut > 0 ? static_cast<size_t>(cut - 1) : lines.size();
            begin += cut > 0 ? lines[count].begin : part.size();
            visitPart(doc, part, std::move(lines), root.get(), firstLine, count, tail, visit,
                      outside);
            firstLine += static_cast<int>(count);
            break;
        }
    }
}

std::optional<std::string> titleAsRead(std::string_view title) {
    // cmark reads it: a definition with that title, and a link that uses it.
    std::string doc = "[t]: # ";
    doc.append(title).append("\n\n[t]\n");
    Tree root(cmark_parse_document(doc.data(), doc.size(), CMARK_OPT_DEFAULT), cmark_node_free);
    cmark_node* paragraph = root ? cmark_node_first_child(root.get()) : nullptr;
    cmark_node* link = paragraph != nullptr ? cmark_node_first_child(paragraph) : nullptr;
    if (link == nullptr || cmark_node_get_type(link) != CMARK_NODE_LINK) {
        return std::nullopt;
    }
    const char* read = cmark_node_get_title(link);
    return std::string(read != nullptr ? read : "");
}

} // namespace snipcut
