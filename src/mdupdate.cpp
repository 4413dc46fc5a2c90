#include "mdupdate.hpp"

#include "excerpt.hpp"
#include "markdown.hpp"
#include "udiff.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <tuple>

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

// One attribute of an info string: `key`, `key=value` or `key="value"` (or '...').
struct Attribute {
    std::string key, value;
    bool quoted = false;
    char unclosed = 0; // the quote that never closes
};

// Reads the value of an attribute from `at`, just past its '=', to its end: quoted, with
// escapes kept (the words of a value are split later), or up to a blank or a brace.
void readValue(std::string_view info, size_t& at, Attribute& attribute) {
    char quote = at < info.size() && (info[at] == '"' || info[at] == '\'') ? info[at] : '\0';
    attribute.quoted = quote != '\0';
    if (!attribute.quoted) {
        size_t end = std::min(info.find_first_of(" \t}", at), info.size());
        attribute.value = info.substr(at, end - at);
        at = end;
        return;
    }
    for (++at; at < info.size() && info[at] != quote; ++at) {
        if (info[at] == '\\' && at + 1 < info.size()) {
            attribute.value += info[at++];
        }
        attribute.value += info[at];
    }
    attribute.unclosed = at == info.size() ? quote : '\0';
    at += at < info.size() ? 1 : 0;
}

// The attributes of an info string in either form ({.c key="..."} or c key="..."), split at
// blanks and braces outside quotes: a key inside another's quoted value is no attribute.
std::vector<Attribute> attributes(std::string_view info) {
    std::vector<Attribute> found;
    for (size_t at = info.find_first_not_of(" \t{}"); at < info.size();
         at = info.find_first_not_of(" \t{}", at)) {
        Attribute attribute;
        size_t end = std::min(info.find_first_of(" \t=}", at), info.size());
        attribute.key = info.substr(at, end - at);
        at = end;
        if (at < info.size() && info[at] == '=') {
            readValue(info, ++at, attribute);
        }
        found.push_back(std::move(attribute));
    }
    return found;
}

// The value of the snipcut attribute; nothing when there is none.
std::optional<std::string> attributeValue(const std::vector<Attribute>& found,
                                          std::string& malformed) {
    for (const Attribute& attribute : found) {
        if (attribute.key != "snipcut") {
            continue;
        }
        if (attribute.unclosed != 0) {
            malformed =
                std::string("the quote ") + attribute.unclosed + " of snipcut= is never closed";
        } else if (!attribute.quoted) {
            malformed = "snipcut= takes a quoted value: snipcut=\"SOURCE START END\"";
        }
        return attribute.value;
    }
    return std::nullopt;
}

// Sets one of the block's shape options: `dedent`, `tabsize=N`, `markers=false`; others are
// someone else's. Answers the reason for a malformed value.
std::string setShape(Shape& shape, std::string_view key, std::string_view value, bool given) {
    bool yes = !given || (value != "false" && value != "no" && value != "0");
    if (key == "dedent") {
        shape.dedent = yes;
    } else if (key == "markers") {
        shape.markers = yes;
    } else if (key == "tabsize") {
        int size = 0;
        auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), size);
        if (err != std::errc() || end != value.data() + value.size() || size < 1 || size > 64) {
            return "tabsize takes a number from 1 to 64, not '" + std::string(value) + "'";
        }
        shape.tabSize = size;
    }
    return "";
}

// The value of a directive on the line before a block, `[//]: # (snipcut SOURCE START END)`:
// a link reference definition, which renderers show nothing of; nothing when the line is none.
std::optional<std::string> directiveLine(std::string_view line) {
    size_t at = line.find_first_not_of(" \t>");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(at);
    constexpr std::string_view label = "[//]:";
    if (!rest.starts_with(label)) {
        return std::nullopt;
    }
    rest.remove_prefix(label.size());
    size_t hash = rest.find_first_not_of(" \t");
    if (hash == std::string_view::npos || hash == 0 || rest[hash] != '#') {
        return std::nullopt;
    }
    rest.remove_prefix(hash + 1);
    size_t open = rest.find_first_not_of(" \t");
    size_t close = rest.find_last_not_of(" \t");
    if (open == std::string_view::npos || open == 0 || rest[open] != '(' || rest[close] != ')') {
        return std::nullopt;
    }
    std::string_view title = rest.substr(open + 1, close - open - 1);
    constexpr std::string_view word = "snipcut";
    if (!title.starts_with(word) || title.size() == word.size() || !isBlank(title[word.size()])) {
        return std::nullopt;
    }
    return std::string(title.substr(word.size() + 1));
}

// The longest run of `fence` that an excerpt line could close a block with.
size_t longestClosingRun(const std::vector<std::string_view>& lines, char fence) {
    size_t longest = 0;
    for (std::string_view line : lines) {
        size_t at = 0;
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        size_t run = 0;
        while (at + run < line.size() && line[at + run] == fence) {
            ++run;
        }
        bool rest =
            std::all_of(line.begin() + static_cast<std::ptrdiff_t>(at + run), line.end(), isBlank);
        if (run > 0 && rest) {
            longest = std::max(longest, run);
        }
    }
    return longest;
}

struct Planned {
    int line, endLine;    // of its opening and closing fence
    std::string expected; // the literal the new block must have
    size_t begin, end;    // the bytes it replaces: opening fence to closing fence
    std::string block;    // what it becomes
};

} // namespace

std::vector<std::string> directiveWords(std::string_view value, std::string& malformed,
                                        size_t atLeast) {
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    bool escaped = false;
    bool any = false;
    for (char c : value) {
        if (escaped) {
            word += c;
            escaped = false;
        } else if (c == '\\' && quote != '\'') {
            escaped = any = true;
        } else if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            any = true;
        } else if (isBlank(c) || c == '\n' || c == '\r') {
            if (any) {
                words.push_back(word);
                word.clear();
                any = false;
            }
        } else {
            word += c;
            any = true;
        }
    }
    if (quote != 0) {
        malformed = std::string("the quote ") + quote + " is never closed";
        return {};
    }
    if (escaped) {
        malformed = "a backslash ends it";
        return {};
    }
    if (any) {
        words.push_back(word);
    }
    if (atLeast != 0 ? words.size() < atLeast : words.size() != 3) {
        malformed = "expected snipcut=\"SOURCE START END\", found " + std::to_string(words.size()) +
                    (words.size() == 1 ? " word" : " words");
        return {};
    }
    return words;
}

namespace {

using Cuts = std::map<std::tuple<std::string, std::string, std::string>, Excerpts>;

// The excerpt a directive names, cut once however many blocks name it.
const Excerpts& excerptFor(Cuts& cuts, const std::vector<std::string>& words,
                           const std::string& dir) {
    const std::string& source = words[0];
    std::string path = source.starts_with('/') || dir.empty() ? source : dir + "/" + source;
    auto key = std::make_tuple(path, words[1], words[2]);
    auto found = cuts.find(key);
    if (found == cuts.end()) {
        found = cuts.emplace(key, cutExcerpts(path, words[1], words[2])).first;
    }
    return found->second;
}

// The block's shape, from its attributes or the directive's words after the three; the
// reason when one is malformed.
Shape blockShape(const std::vector<Attribute>& found, const std::vector<std::string>& words,
                 std::string& malformed) {
    Shape shape;
    for (const Attribute& attribute : found) {
        std::string problem = setShape(shape, attribute.key, attribute.value,
                                       attribute.quoted || !attribute.value.empty());
        malformed = malformed.empty() ? problem : malformed;
    }
    for (size_t i = 3; i < words.size(); ++i) {
        std::string_view word = words[i];
        size_t equals = word.find('=');
        std::string_view key = word.substr(0, equals);
        if (key != "dedent" && key != "markers" && key != "tabsize") {
            malformed = "unknown option '" + words[i] + "': dedent, tabsize=N, markers=false";
            return shape;
        }
        bool given = equals != std::string_view::npos;
        std::string problem = setShape(shape, key, given ? word.substr(equals + 1) : "", given);
        malformed = malformed.empty() ? problem : malformed;
    }
    return shape;
}

// The block from its opening fence to its closing fence (line end excluded) holding `after`.
// Content lines stand where the closing fence's line does: its containers' marks and
// indentation come first on each. The fences change only when a line of the excerpt would
// close the block.
std::string renderBlock(std::string_view openText, std::string_view closeText,
                        std::string_view lineEnd, const std::vector<std::string_view>& after) {
    auto [openAt, length] = fenceRun(openText);
    auto [closeAt, closeLength] = fenceRun(closeText);
    char fence = openText[openAt];
    size_t longest = longestClosingRun(after, fence);
    size_t openLength = length;
    size_t closeAtLeast = closeLength;
    if (longest >= length) {
        openLength = longest + 1;
        closeAtLeast = std::max(closeLength, openLength);
    }
    std::string_view prefix = closeText.substr(0, closeAt);
    // An empty line keeps the marks (a block quote's >) but no trailing blanks.
    size_t lastMark = prefix.find_last_not_of(" \t");
    std::string_view bare =
        lastMark == std::string_view::npos ? std::string_view() : prefix.substr(0, lastMark + 1);
    std::string text;
    text.append(openText.substr(0, openAt)).append(openLength, fence);
    text.append(openText.substr(openAt + length)).append(lineEnd);
    for (std::string_view line : after) {
        text.append(line.empty() ? bare : prefix).append(line).append(lineEnd);
    }
    text.append(prefix).append(closeAtLeast, fence);
    text.append(closeText.substr(closeAt + closeLength));
    return text;
}

// Whether the last excerpt, the only one that can run to the end of the source, found its end
// marker; a warning, or with `strict` an error, when it did not.
bool endCame(const Excerpts& cut, const std::vector<std::string>& words, int line, bool strict,
             Updated& result) {
    if (cut.spans.back().closed) {
        return true;
    }
    std::string message = "no end marker // " + words[2] + " follows the excerpt of " + words[0] +
                          " that starts at its line " + std::to_string(cut.spans.back().line) +
                          ": the block runs to the end of the file";
    (strict ? result.errors : result.warnings).push_back({line, message});
    return false;
}

// Adds to `result` what one block needs: nothing, an error, or its new text in `plans`.
void planBlock(std::string_view doc, const FencedBlock& block, const std::string& dir, Cuts& cuts,
               bool strict, Updated& result, std::vector<Planned>& plans) {
    std::string malformed;
    std::vector<Attribute> found = attributes(block.info);
    std::optional<std::string> value = attributeValue(found, malformed);
    std::optional<std::string> line = directiveLine(block.previous);
    if (value && line) {
        result.errors.push_back(
            {block.line, "the block is named twice: by the line before it and by snipcut="});
        return;
    }
    if (line && !block.previousFollowsBlank) {
        result.errors.push_back(
            {block.line - 1, "[//]: # (snipcut ...) needs a blank line before it: after text it "
                             "is text, which renderers show"});
        return;
    }
    if (!value && !line) {
        return;
    }
    std::string shown = line ? "[//]: # (snipcut " + *line + ")" : "snipcut=\"" + *value + "\"";
    std::vector<std::string> words =
        malformed.empty() ? directiveWords(line ? *line : *value, malformed, line ? 3 : 0)
                          : std::vector<std::string>{};
    Shape shape = malformed.empty() ? blockShape(found, words, malformed) : Shape{};
    if (!malformed.empty()) {
        result.errors.push_back({block.line, shown + ": " + malformed});
        return;
    }
    if (!block.closed) {
        result.errors.push_back({block.line, "the block has no closing fence"});
        return;
    }
    const Excerpts& cut = excerptFor(cuts, words, dir);
    std::string between = "// " + words[1] + " and // " + words[2];
    if (!cut.error.empty() || cut.spans.empty()) {
        result.errors.push_back(
            {block.line,
             !cut.error.empty() ? cut.error : "no excerpt between " + between + " in " + words[0]});
        return;
    }
    if (!endCame(cut, words, block.line, strict, result) && strict) {
        return;
    }
    Excerpts excerpt = shaped(cut, shape);
    std::vector<std::string_view> after = textLines(excerpt.text);
    auto [openAt, openLength] = fenceRun(block.opening);
    bool fenceTooShort = longestClosingRun(after, block.opening[openAt]) >= openLength;
    if (block.literal == excerpt.text && !fenceTooShort) {
        return;
    }
    result.stale.push_back({block.line, "the excerpt of " + words[0] + " between " + between,
                            unifiedHunk(textLines(block.literal), after, block.line + 1)});
    // The bytes from the opening fence line to the end of the closing one's text.
    auto begin = static_cast<size_t>(block.opening.data() - doc.data());
    auto end = static_cast<size_t>(block.closing.data() + block.closing.size() - doc.data());
    std::string_view lineEnd = block.openingEnd.empty() ? "\n" : block.openingEnd;
    plans.push_back({block.line, block.endLine, excerpt.text, begin, end,
                     renderBlock(block.opening, block.closing, lineEnd, after)});
}

// The parser has the last word: each rewritten block must read back as its excerpt.
std::optional<int> firstUnreadable(std::string_view text, const std::vector<Planned>& plans) {
    std::vector<FencedBlock> reread = fencedBlocks(text);
    size_t next = 0;
    for (const Planned& plan : plans) {
        while (next < reread.size() && reread[next].literal != plan.expected) {
            ++next;
        }
        if (next == reread.size()) {
            return plan.line;
        }
        ++next;
    }
    return std::nullopt;
}

} // namespace

Updated updateDocument(std::string_view doc, const std::string& dir, bool strict) {
    Updated result;
    Cuts cuts;
    std::vector<Planned> plans;
    for (const FencedBlock& block : fencedBlocks(doc)) {
        planBlock(doc, block, dir, cuts, strict, result, plans);
    }
    result.text = doc;
    if (!result.errors.empty() || plans.empty()) {
        return result;
    }
    std::string text;
    size_t at = 0;
    int shift = 0; // what the blocks before added to the lines
    for (const Planned& plan : plans) {
        text.append(doc.substr(at, plan.begin - at)).append(plan.block);
        at = plan.end;
        int oldCount = plan.endLine - plan.line + 1;
        auto newCount =
            static_cast<int>(std::count(plan.block.begin(), plan.block.end(), '\n')) + 1;
        result.regions.push_back({plan.line, oldCount, plan.line + shift, newCount});
        shift += newCount - oldCount;
    }
    text.append(doc.substr(at));
    if (std::optional<int> line = firstUnreadable(text, plans)) {
        result.errors.push_back({*line, "the excerpt would not read back as this block's content"});
        return result;
    }
    result.text = std::move(text);
    return result;
}

} // namespace snipcut
