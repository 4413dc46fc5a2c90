#include "mdupdate.hpp"

#include "attributes.hpp"
#include "cutrun.hpp"
#include "excerpt.hpp"
#include "markdown.hpp"
#include "source.hpp"
#include "text.hpp"
#include "udiff.hpp"
#include "words.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

namespace snipcut {

namespace {

std::vector<std::string_view> textLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        size_t feed = text.find('\n', at);
        if (feed == std::string_view::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, feed - at));
        at = feed + 1;
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A directive line, `[//]: # (snipcut SOURCE START END)` or `[//NAME]: # (...)`: a link
// reference definition, which
// renderers show nothing of, whose title names the excerpt. Its title may also stand in "..."
// or '...', as formatters write it.
struct Directive {
    enum class Kind { none, read, unreadable } kind = Kind::none;
    std::string value; // the title's words after "snipcut", as CommonMark reads the title
};

bool isPunctuation(char c) {
    return std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").find(c) != std::string_view::npos;
}

// Passes over the marks of the block quotes and list items that a line starts with.
std::string_view afterContainerMarks(std::string_view line) {
    for (;;) {
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        size_t digits = std::min(line.find_first_not_of("0123456789"), line.size());
        size_t marker =
            !line.empty() && line[0] == '>'                                                    ? 1
            : !line.empty() && std::string_view("-+*").find(line[0]) != std::string_view::npos ? 1
            : digits > 0 && digits < 10 && digits < line.size() &&
                    (line[digits] == '.' || line[digits] == ')')
                ? digits + 1
                : 0;
        bool blankAfter = marker < line.size() && isBlank(line[marker]);
        if (marker == 0 || (line[0] != '>' && !blankAfter)) {
            return line;
        }
        line.remove_prefix(marker);
    }
}

Directive readDirective(std::string_view line) {
    Directive directive;
    std::string_view rest = afterContainerMarks(line);
    // The label is [//], or [//NAME], a label of its own for each directive of a page, which
    // MyST wants under -W; as CommonMark's labels, it may hold blanks, not an unescaped [.
    size_t close = rest.find(']');
    if (!rest.starts_with("[//") || close == std::string_view::npos ||
        rest.substr(1, close - 1).find('[') != std::string_view::npos || close + 1 >= rest.size() ||
        rest[close + 1] != ':') {
        return directive;
    }
    rest.remove_prefix(close + 2);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    std::string_view destination = rest.substr(0, rest.find_first_of(" \t"));
    rest.remove_prefix(destination.size());
    size_t open = rest.find_first_not_of(" \t");
    if ((destination != "#" && destination != "<#>") || open == 0 ||
        open == std::string_view::npos) {
        return directive;
    }
    rest.remove_prefix(open);
    char opener = rest[0];
    char closer = opener == '(' ? ')' : opener;
    constexpr std::string_view word = "snipcut";
    if ((opener != '(' && opener != '"' && opener != '\'') || !rest.substr(1).starts_with(word) ||
        rest.size() <= word.size() + 1 || !isBlank(rest[word.size() + 1])) {
        return directive;
    }
    directive.kind = Directive::Kind::unreadable;
    size_t at = 1;
    for (; at < rest.size() && rest[at] != closer; ++at) {
        if (rest[at] == '\\' && at + 1 < rest.size() && isPunctuation(rest[at + 1])) {
            ++at;
        } else if (opener == '(' && rest[at] == '(') {
            return directive; // a title in parentheses holds none unescaped
        }
    }
    if (at >= rest.size() || rest.find_first_not_of(" \t", at + 1) != std::string_view::npos) {
        return directive;
    }
    // Entity and numeric references too, as CommonMark resolves them with the escapes.
    std::optional<std::string> read = titleAsRead(rest.substr(0, at + 1));
    if (!read || !read->starts_with(word) || read->size() <= word.size()) {
        return directive;
    }
    directive.kind = Directive::Kind::read;
    directive.value = read->substr(word.size() + 1);
    return directive;
}

// Whether `line`, which reads as no directive, was meant as one: a [// label, then at once #
// and a title that starts with snipcut, with no colon between.
bool missesItsColon(std::string_view line) {
    std::string_view rest = afterContainerMarks(line);
    size_t close = rest.find(']');
    if (!rest.starts_with("[//") || close == std::string_view::npos) {
        return false;
    }
    rest.remove_prefix(close + 1);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (!rest.starts_with("#") && !rest.starts_with("<#>")) {
        return false;
    }
    rest.remove_prefix(rest.starts_with("#") ? 1 : 3);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    // A title opened, its first word snipcut, and a blank after it.
    std::string_view title = rest.substr(std::min<size_t>(1, rest.size()));
    return !rest.empty() && std::string_view("(\"'").find(rest[0]) != std::string_view::npos &&
           title.starts_with("snipcut") && title.substr(7, 1).find_first_of(" \t") == 0;
}

// The longest fence that a line of `lines` would close, placed in `block`.
size_t longestClosingRun(const FencedBlock& block, const std::vector<std::string_view>& lines) {
    size_t longest = 0;
    for (std::string_view line : lines) {
        longest = std::max(longest, closingRun(block, line));
    }
    return longest;
}

// A block's content has no carriage returns: CommonMark ends a line at one. A source's
// CRLF line ends become the document's.
std::string withoutCarriageReturns(std::string text) {
    size_t kept = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' || at + 1 >= text.size() || text[at + 1] != '\n') {
            text[kept++] = text[at];
        }
    }
    text.resize(kept);
    return text;
}

// What the reading back of a block checks, without keeping its content: its info string,
// whether it is closed, and its content, as it is or as the new document must have it.
struct Digest {
    std::uint64_t literal; // of the content's size and bytes
    std::uint32_t shape;   // of the info string, and whether a fence closes the block
    int line;
};

std::uint64_t literalHash(std::string_view literal) {
    return std::hash<std::string_view>{}(literal) ^ (literal.size() * 0x9E3779B97F4A7C15U);
}

Digest digestOf(const FencedBlock& block) {
    auto shape = static_cast<std::uint32_t>(std::hash<std::string_view>{}(block.info));
    return {literalHash(block.literal), (shape << 1U) | (block.closed ? 1U : 0U), block.line};
}

// The new document, written as the blocks are planned, with the regions that changed.
struct Rewrite {
    std::string text;
    size_t at = 0;   // the bytes of the old one written so far, up to `at`
    int oldLine = 1; // where `at` stands, in lines as diff counts them
    int newLine = 1;
    std::vector<Region> regions;
};

// Writes into `rewrite` the old document up to `begin`, then `block` in place of the bytes
// from `begin` to `end`.
void rewriteBlock(std::string_view doc, size_t begin, size_t end, std::string_view block,
                  Rewrite& rewrite) {
    auto feeds = [](std::string_view part) {
        return static_cast<int>(std::count(part.begin(), part.end(), '\n'));
    };
    if (rewrite.text.empty()) {
        rewrite.text.reserve(doc.size() + doc.size() / 8);
    }
    std::string_view between = doc.substr(rewrite.at, begin - rewrite.at);
    rewrite.text.append(between).append(block);
    rewrite.oldLine += feeds(between);
    rewrite.newLine += feeds(between);
    int oldCount = feeds(doc.substr(begin, end - begin)) + 1;
    int newCount = feeds(block) + 1;
    std::vector<Region>& regions = rewrite.regions;
    // Blocks on one line as diff counts them (lone CR line ends) make one region.
    if (!regions.empty() && regions.back().oldFirst + regions.back().oldCount > rewrite.oldLine) {
        Region& last = regions.back();
        last.oldCount = rewrite.oldLine + oldCount - last.oldFirst;
        last.newCount = rewrite.newLine + newCount - last.newFirst;
    } else {
        regions.push_back({rewrite.oldLine, oldCount, rewrite.newLine, newCount});
    }
    rewrite.oldLine += oldCount - 1;
    rewrite.newLine += newCount - 1;
    rewrite.at = end;
}

} // namespace

namespace {

// The sources a document names, each read once, and the excerpts cut from them, each cut once
// however many blocks name it.
struct Cuts {
    using Words = std::tuple<std::string, std::string, std::string>;
    std::map<std::string, IndexedSource> sources;
    std::map<Words, Excerpts> excerpts;
    // Of the excerpts, as written: by source and marker lines.
    std::map<std::pair<std::string, std::string>, std::uint32_t> names; // in `Updated::named`
};

// The comments that mark the excerpts of a block: the one it gives, or its source language's.
std::vector<Comment> commentsOf(const std::vector<std::string>& words,
                                const std::optional<Comment>& given) {
    return given ? commentsGiven(*given) : commentsFor(words[0]);
}

const Excerpts& excerptFor(Cuts& cuts, const std::vector<std::string>& words,
                           const std::string& dir, const std::vector<Comment>& comments) {
    const std::string& source = words[0];
    std::string path = source.starts_with('/') || dir.empty() ? source : dir + "/" + source;
    // A source is read once, and indexed again only for another comment.
    std::string indexKey = path;
    for (const Comment& comment : comments) {
        indexKey += '\n' + commentText(comment);
    }
    auto key = std::make_tuple(indexKey, words[1], words[2]);
    auto found = cuts.excerpts.find(key);
    if (found == cuts.excerpts.end()) {
        auto indexed = cuts.sources.find(indexKey);
        if (indexed == cuts.sources.end()) {
            indexed = cuts.sources.emplace(indexKey, indexSource(path, comments)).first;
        }
        found = cuts.excerpts.emplace(key, cutExcerpts(indexed->second, words[1], words[2])).first;
    }
    return found->second;
}

// The block's settings, from its attributes that are settings and the directive's words
// after the three, over `strict` of the command line; the reason when one is bad.
CutOptions blockOptions(const std::vector<InfoAttribute>& found,
                        const std::vector<std::string>& words, bool strict,
                        std::string& malformed) {
    std::vector<GivenSetting> given;
    if (strict) {
        given.push_back({"strict", ""});
    }
    // The info string's other attributes are someone else's: a renderer's, a highlighter's.
    for (const InfoAttribute& attribute : found) {
        if (findSetting(attribute.key) != nullptr) {
            given.push_back({attribute.key, attribute.value});
        }
    }
    for (size_t i = 3; i < words.size(); ++i) {
        given.push_back(settingWord(words[i]));
    }
    CutOptions options;
    options.excerptNeeded = true;
    malformed = readSettings(given, options.settings);
    return options;
}

// The block from its opening fence to its closing fence (line end excluded) holding `after`,
// each line after the block's prefix. The fences change only when a line of the excerpt would
// close the block.
std::string renderBlock(const FencedBlock& block, std::string_view lineEnd,
                        const std::vector<std::string_view>& after) {
    std::string_view closing = block.closing;
    size_t closeLength =
        std::min(closing.find_first_not_of(block.fence, block.closingFence), closing.size()) -
        block.closingFence;
    size_t longest = longestClosingRun(block, after);
    size_t openLength = std::max(block.fenceLength, longest + 1);
    size_t closeAtLeast = std::max(closeLength, openLength);
    // An empty line keeps the marks (a block quote's >) but no trailing blanks.
    std::string_view prefix = block.prefix;
    std::string_view bare = prefix.substr(0, prefix.find_last_not_of(' ') + 1);
    std::string text;
    text.append(block.opening.substr(0, block.openingFence)).append(openLength, block.fence);
    text.append(block.opening.substr(block.openingFence + block.fenceLength)).append(lineEnd);
    for (std::string_view line : after) {
        text.append(line.empty() ? bare : prefix).append(line).append(lineEnd);
    }
    text.append(closing.substr(0, block.closingFence)).append(closeAtLeast, block.fence);
    text.append(closing.substr(block.closingFence + closeLength));
    return text;
}

// What a stale block names, among `named`, each name kept once.
std::uint32_t nameOf(Cuts& cuts, const std::vector<std::string>& words, const std::string& between,
                     std::vector<std::string>& named) {
    auto [name, added] =
        cuts.names.try_emplace({words[0], between}, static_cast<std::uint32_t>(named.size()));
    if (added) {
        named.push_back("the excerpt of " + words[0] + " between " + between);
    }
    return name->second;
}

// The lines of `run` that its parts keep, in order.
std::string keptText(const Run& run) {
    std::string text;
    for (std::string_view part : partTexts(run.cut, run.parts)) {
        text.append(part);
    }
    return text;
}

// The directive that the lines before `block` hold, and the number of its first line. A
// definition may put its title, or its destination and title, on lines of their own.
Directive directiveBefore(const FencedBlock& block, int& line) {
    Directive directive = readDirective(block.previous);
    line = block.previousLine;
    if (directive.kind != Directive::Kind::none || block.previousRunLine >= block.previousLine) {
        return directive;
    }
    std::string joined;
    std::string_view run = block.previousRun;
    for (size_t at = 0; at < run.size();) {
        size_t end = std::min(run.find_first_of("\r\n", at), run.size());
        std::string_view text = run.substr(at, end - at);
        joined.append(joined.empty() ? "" : " ")
            .append(joined.empty() ? text : afterContainerMarks(text));
        at = std::min(run.find_first_not_of("\r\n", end), run.size());
    }
    line = block.previousRunLine;
    return readDirective(joined);
}

// Why renderers show the directive line before `block`, or nothing when they hide it.
const char* whyShown(const FencedBlock& block, const Directive& directive) {
    using Shown = FencedBlock::Shown;
    if (directive.kind == Directive::Kind::unreadable) {
        return "its title does not read as CommonMark reads one, so renderers show the line: "
               "escape ( and ) in a title in parentheses, \\( and \\), or write it in quotes";
    }
    if (block.previousShown == Shown::text) {
        return "renderers show it, as text of the paragraph before it: put a blank line between "
               "them";
    }
    if (block.previousShown == Shown::code) {
        return "renderers show it, as indented code: indent it less than four columns";
    }
    if (block.previousShown == Shown::html) {
        return "renderers show it, as text of the HTML block it stands in: put a blank line "
               "before it";
    }
    return nullptr;
}

// What a block names and how it shows it: its words and its shape. False when it names
// nothing, or when what it names is malformed (then an error in `result`).
bool directiveOf(const FencedBlock& block, bool strict, Updated& result,
                 std::vector<std::string>& words, CutOptions& options) {
    std::string malformed;
    std::vector<InfoAttribute> found = infoAttributes(block.info);
    std::optional<std::string> value = snipcutValue(found, malformed);
    int directiveLine = 0;
    Directive directive = directiveBefore(block, directiveLine);
    std::optional<std::string> line;
    const char* shownBecause = whyShown(block, directive);
    if (directive.kind != Directive::Kind::none && shownBecause != nullptr) {
        result.errors.push_back(
            {directiveLine, std::string("[//]: # (snipcut ...): ") + shownBecause});
        return false;
    }
    if (directive.kind == Directive::Kind::read) {
        line = directive.value;
    }
    if (value && line) {
        result.errors.push_back(
            {block.line, "the block is named twice: by the line before it and by snipcut="});
        return false;
    }
    if (!value && !line) {
        return false;
    }
    std::string shown = line ? "[//]: # (snipcut " + *line + ")" : "snipcut=\"" + *value + "\"";
    words = malformed.empty() ? excerptWords(line ? *line : *value, malformed, line ? 3 : 0)
                              : std::vector<std::string>{};
    if (malformed.empty()) {
        options = blockOptions(found, words, strict, malformed);
    }
    if (!malformed.empty()) {
        result.errors.push_back({block.line, shown + ": " + malformed});
        return false;
    }
    return true;
}

// Adds to `result` what one block needs: nothing, an error, or its new text in `rewrite`, and
// to `digest` the content the new document must give it.
void planBlock(std::string_view doc, const FencedBlock& block, const std::string& dir, Cuts& cuts,
               bool strict, Updated& result, Digest& digest, Rewrite& rewrite) {
    std::vector<std::string> words;
    CutOptions options;
    if (!directiveOf(block, strict, result, words, options)) {
        return;
    }
    std::vector<Comment> comments = commentsOf(words, options.settings.comment);
    // A block that cannot be written is told, and so is what its excerpt lacks.
    bool writable = block.placed && block.closed;
    if (!writable) {
        result.errors.push_back(
            {block.line, block.placed ? "the block has no closing fence"
                                      : "the block's list items and block quotes cannot be told "
                                        "from its lines"});
    }
    const Excerpts& cut = excerptFor(cuts, words, dir, comments);
    // Named in the comment of the source's language, the last of those that mark.
    const Comment& own = comments.back();
    std::string between = markerLine(own, words[1]) + " and " + markerLine(own, words[2]);
    const Run run = finishRun(cut, std::move(comments), words[0], words[1], words[2], options);
    if (!run.cut.error.empty()) {
        result.errors.push_back({block.line, run.cut.error});
        return;
    }
    if (!writable) {
        return;
    }
    for (const std::string& warning : run.warnings) {
        result.warnings.push_back({block.line, warning});
    }
    if (block.tabAfterQuote) {
        result.warnings.push_back(
            {block.line, "a tab follows a > before the fence: cmark, and so snipcut-md, reads "
                         "the block's indentation one column otherwise than pandoc, markdown-it "
                         "and others do, which show its lines one column short: write blanks"});
    }
    // As every host shows it: a Markdown file is UTF-8.
    std::string content = replacedNotUtf8(withoutCarriageReturns(keptText(run)));
    // cmark reads a NUL as U+FFFD and a carriage return as a line end.
    if (size_t bad = content.find_first_of(std::string_view("\0\r", 2)); bad != std::string::npos) {
        result.errors.push_back(
            {block.line,
             std::string("the excerpt holds ") +
                 (content[bad] == '\0' ? "a NUL byte" : "a carriage return within a line") +
                 ", which no code block can hold"});
        return;
    }
    std::vector<std::string_view> after = textLines(content);
    bool fenceTooShort = longestClosingRun(block, after) >= block.fenceLength;
    if (block.literal == content && !fenceTooShort) {
        return;
    }
    result.stale.push_back({block.line, nameOf(cuts, words, between, result.named)});
    // The bytes from the opening fence line to the end of the closing one's text.
    auto begin = static_cast<size_t>(block.opening.data() - doc.data());
    auto end = static_cast<size_t>(block.closing.data() + block.closing.size() - doc.data());
    std::string_view lineEnd = block.openingEnd.empty() ? "\n" : block.openingEnd;
    digest.literal = literalHash(content);
    // Once a block fails, no new document is made.
    if (result.errors.empty()) {
        rewriteBlock(doc, begin, end, renderBlock(block, lineEnd, after), rewrite);
    }
}

// The parser has the last word: the new document must hold the same fenced blocks, each
// rewritten one reading back as its excerpt, every other as it was. Answers the lines of the
// blocks that do not, or the first rewritten one's where blocks are more or fewer.
std::vector<int> unreadableBlocks(std::string_view text, const std::vector<Digest>& blocks,
                                  int firstRewritten) {
    std::vector<int> unreadable;
    size_t i = 0;
    forEachFencedBlock(text, [&](const FencedBlock& block) {
        if (i < blocks.size()) {
            const Digest& want = blocks[i];
            Digest got = digestOf(block);
            if (got.literal != want.literal || got.shape != want.shape) {
                unreadable.push_back(want.line);
            }
        }
        ++i;
    });
    if (unreadable.empty() && i != blocks.size()) {
        unreadable.push_back(firstRewritten);
    }
    return unreadable;
}

// The directive lines of a document outside its code, and the lines that name its blocks: a
// directive names the block after it, or is an error, so that nothing passes the check in
// silence, neither a directive that renderers hide nor one they show.
struct DirectiveLines {
    struct Seen {
        int line;
        FencedBlock::Shown shown;
        bool unreadable; // its title does not read
        bool colonless;  // its label has no colon after it
    };
    std::vector<int> claimed; // in order
    std::vector<Seen> seen;
    int lastText = -1; // the last line shown as text
    // The first lines of the paragraph being read, joined, where they may be a directive
    // spread over lines that renderers show for want of a title that reads; and their count.
    std::string head;
    int headLine = 0, headLines = 0;
    bool headShown = false;
};

void claimDirective(DirectiveLines& lines, const FencedBlock& block) {
    int first = 0;
    if (directiveBefore(block, first).kind != Directive::Kind::none) {
        for (int line = first; line <= block.previousLine; ++line) {
            lines.claimed.push_back(line);
        }
    }
}

// Of the lines shown as text, only one that starts its block: a line further on may be within
// a code span.
void seeLine(DirectiveLines& lines, std::string_view line, int number, FencedBlock::Shown shown) {
    using Shown = FencedBlock::Shown;
    bool text = shown == Shown::text;
    bool starts = !text || lines.lastText != number - 1;
    lines.lastText = text ? number : lines.lastText;
    bool visible = text || shown == Shown::html;
    // A label and a destination, then the title on a line of its own, as a definition may
    // spread them: where renderers show a line of them, the title cannot have read.
    bool joins = (text || shown == Shown::nothing) && lines.headLines > 0 && lines.headLines < 3 &&
                 number == lines.headLine + lines.headLines;
    if (joins) {
        lines.head.append(" ").append(afterContainerMarks(line));
        ++lines.headLines;
        lines.headShown = lines.headShown || text;
        Directive::Kind kind = readDirective(lines.head).kind;
        if (kind == Directive::Kind::read ||
            (kind == Directive::Kind::unreadable && lines.headShown)) {
            lines.seen.push_back({lines.headLine, lines.headShown ? Shown::text : Shown::nothing,
                                  kind == Directive::Kind::unreadable, false});
            lines.headLines = 0;
            return;
        }
    } else {
        lines.headLines = 0;
    }
    Directive::Kind kind = starts ? readDirective(line).kind : Directive::Kind::none;
    if (kind == Directive::Kind::read || (kind == Directive::Kind::unreadable && visible)) {
        lines.seen.push_back({number, shown, kind == Directive::Kind::unreadable, false});
        lines.headLines = 0;
    } else if (starts && visible && missesItsColon(line)) {
        lines.seen.push_back({number, shown, false, true});
    } else if (!joins && starts && (text || shown == Shown::nothing) &&
               afterContainerMarks(line).starts_with("[//")) {
        lines.head = line;
        lines.headLine = number;
        lines.headLines = 1;
        lines.headShown = text;
    }
}

void tellUnnamed(const DirectiveLines& lines, Updated& result) {
    bool told = false;
    for (const DirectiveLines::Seen& seen : lines.seen) {
        if (std::binary_search(lines.claimed.begin(), lines.claimed.end(), seen.line)) {
            continue;
        }
        const char* why =
            seen.colonless
                ? "[//] # (snipcut ...): renderers show it, as text: a directive's label takes a "
                  "colon after it, [//]: # (snipcut SOURCE START END)"
            : seen.unreadable
                ? "[//]: # (snipcut ...): its title does not read as CommonMark reads one, "
                  "so renderers show the line: escape ( and ) in a title in parentheses, "
                  "\\( and \\), or write it in quotes"
            : seen.shown == FencedBlock::Shown::text
                ? "[//]: # (snipcut ...): renderers show it, as text (a paragraph's or a "
                  "heading's): give it a blank line before it and its fenced block right after it"
            : seen.shown == FencedBlock::Shown::html
                ? "[//]: # (snipcut ...): renderers show it, as text of the HTML block it stands "
                  "in: give it a blank line before it and its fenced block right after it"
                : "[//]: # (snipcut ...): names no fenced code block: only blank lines may stand "
                  "between it and its block, and a block takes one directive";
        result.errors.push_back({seen.line, why});
        told = true;
    }
    if (told) {
        std::stable_sort(result.errors.begin(), result.errors.end(),
                         [](const BlockError& a, const BlockError& b) { return a.line < b.line; });
    }
}

} // namespace

Updated updateDocument(std::string_view doc, const std::string& dir, bool strict) {
    Updated result;
    Cuts cuts;
    Rewrite rewrite;
    std::vector<Digest> blocks;
    DirectiveLines directives;
    forEachFencedBlock(
        doc,
        [&](const FencedBlock& block) {
            claimDirective(directives, block);
            Digest digest = digestOf(block);
            planBlock(doc, block, dir, cuts, strict, result, digest, rewrite);
            blocks.push_back(digest);
        },
        [&directives](std::string_view line, int number, FencedBlock::Shown shown) {
            seeLine(directives, line, number, shown);
        });
    tellUnnamed(directives, result);
    if (!result.errors.empty() || result.stale.empty()) {
        return result;
    }
    std::string& text = rewrite.text;
    text.append(doc.substr(rewrite.at));
    result.regions = std::move(rewrite.regions);
    for (int line : unreadableBlocks(text, blocks, result.stale.front().line)) {
        result.errors.push_back({line, "the excerpt would not read back as this block's content"});
    }
    if (!result.errors.empty()) {
        result.regions.clear();
        return result;
    }
    result.text = std::move(text);
    result.rewritten = true;
    return result;
}

} // namespace snipcut
