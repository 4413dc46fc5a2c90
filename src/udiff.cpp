#include "udiff.hpp"

#include <algorithm>
#include <span>
#include <string>

namespace snipcut {

namespace {

// An empty side is numbered from the line before it, as diff(1) does.
std::string range(int first, size_t count) {
    return std::to_string(count == 0 ? first - 1 : first) + "," + std::to_string(count);
}

// The lines of `before` and `after` as " ", "-" and "+" lines, each given to `line`.
template <typename Line>
void changes(const std::vector<std::string_view>& before,
             const std::vector<std::string_view>& after, Line line) {
    size_t n = before.size();
    size_t m = after.size();
    // The longest common subsequence, from the end; past a few million cells a block is shown
    // as removed and added whole.
    if (n * m > 4'000'000) {
        for (std::string_view text : before) {
            line('-', text);
        }
        for (std::string_view text : after) {
            line('+', text);
        }
        return;
    }
    std::vector<unsigned> common((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned& { return common[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            at(i, j) =
                before[i] == after[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    size_t i = 0;
    size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && before[i] == after[j]) {
            line(' ', before[i++]);
            ++j;
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            line('-', before[i++]);
        } else {
            line('+', after[j++]);
        }
    }
}

// The lines of `text`, without their line feeds; whether the last one has one.
std::vector<std::string_view> splitLines(std::string_view text, bool& endsInFeed) {
    std::vector<std::string_view> lines;
    endsInFeed = text.empty() || text.back() == '\n';
    for (size_t at = 0; at < text.size();) {
        size_t feed = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, feed - at));
        at = feed + 1;
    }
    return lines;
}

constexpr int diffContext = 3;

struct Texts {
    std::vector<std::string_view> oldLines, newLines;
    bool oldFeed = true, newFeed = true; // whether the last line ends in a line feed
};

// Lines of one hunk, with its counts.
struct Hunk {
    std::string body;
    int oldCount = 0, newCount = 0;
};

// Adds a line; `oldLine` and `newLine` are its numbers on each side it is on.
void addLine(Hunk& hunk, const Texts& texts, char mark, std::string_view text, int oldLine,
             int newLine) {
    hunk.body += mark;
    hunk.body.append(text);
    hunk.body += '\n';
    bool inOld = mark != '+';
    bool inNew = mark != '-';
    hunk.oldCount += inOld ? 1 : 0;
    hunk.newCount += inNew ? 1 : 0;
    bool oldEnd = inOld && !texts.oldFeed && oldLine == static_cast<int>(texts.oldLines.size());
    bool newEnd = inNew && !texts.newFeed && newLine == static_cast<int>(texts.newLines.size());
    if (oldEnd || newEnd) {
        hunk.body += "\\ No newline at end of file\n";
    }
}

// Unchanged lines `from` to `to` (exclusive) of the old text, `shift` lines off in the new.
void addContext(Hunk& hunk, const Texts& texts, int from, int to, int shift) {
    for (int line = from; line < to; ++line) {
        addLine(hunk, texts, ' ', texts.oldLines[static_cast<size_t>(line - 1)], line,
                line + shift);
    }
}

// The hunk of `regions`, whose context meets, with context before and after.
std::string hunkOf(const Texts& texts, std::span<const Region> regions) {
    auto oldSize = static_cast<int>(texts.oldLines.size());
    int oldStart = std::max(1, regions.front().oldFirst - diffContext);
    int shift = regions.front().newFirst - regions.front().oldFirst;
    int newStart = oldStart + shift;
    Hunk hunk;
    int at = oldStart;
    for (const Region& region : regions) {
        addContext(hunk, texts, at, region.oldFirst, shift);
        auto oldBegin = texts.oldLines.begin() + region.oldFirst - 1;
        auto newBegin = texts.newLines.begin() + region.newFirst - 1;
        int oldAt = region.oldFirst;
        int newAt = region.newFirst;
        changes({oldBegin, oldBegin + region.oldCount}, {newBegin, newBegin + region.newCount},
                [&](char mark, std::string_view text) {
                    addLine(hunk, texts, mark, text, oldAt, newAt);
                    oldAt += mark != '+' ? 1 : 0;
                    newAt += mark != '-' ? 1 : 0;
                });
        at = region.oldFirst + region.oldCount;
        shift = region.newFirst + region.newCount - at;
    }
    addContext(hunk, texts, at, std::min(oldSize + 1, at + diffContext), shift);
    return "@@ -" + range(oldStart, static_cast<size_t>(hunk.oldCount)) + " +" +
           range(newStart, static_cast<size_t>(hunk.newCount)) + " @@\n" + hunk.body;
}

// `prefix` and `name` as git writes them in a diff's header: in double quotes, with C escapes,
// where the name holds a quote, a backslash, a control character or a byte past ASCII; then a
// TAB where it holds a blank, which tells patch that the blank is part of the name.
std::string headerName(std::string_view prefix, std::string_view name) {
    auto special = [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return c == '"' || c == '\\' || byte < 0x20 || byte >= 0x7F;
    };
    bool quote = std::any_of(name.begin(), name.end(), special);
    std::string out(quote ? "\"" : "");
    constexpr std::string_view named = "\a\b\t\n\v\f\r";
    constexpr std::string_view letters = "abtnvfr";
    for (std::string_view part : {prefix, name}) {
        for (char c : part) {
            auto byte = static_cast<unsigned char>(c);
            size_t escape = named.find(c);
            if (!quote || !special(c)) {
                out += c;
            } else if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (escape != std::string_view::npos) {
                out += '\\';
                out += letters[escape];
            } else {
                out += '\\';
                out += static_cast<char>('0' + (byte >> 6));
                out += static_cast<char>('0' + ((byte >> 3) & 7));
                out += static_cast<char>('0' + (byte & 7));
            }
        }
    }
    out += quote ? "\"" : "";
    out += name.find(' ') == std::string_view::npos ? "" : "\t";
    return out;
}

} // namespace

int unifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                const std::vector<Region>& regions,
                const std::function<int(std::string_view)>& emit) {
    Texts texts;
    texts.oldLines = splitLines(before, texts.oldFeed);
    texts.newLines = splitLines(after, texts.newFeed);
    std::string head = "--- " + headerName("a/", name) + "\n+++ " + headerName("b/", name) + "\n";
    int failed = emit(head);
    for (size_t first = 0; first < regions.size() && failed == 0;) {
        // The regions whose context meets make one hunk.
        size_t last = first;
        while (last + 1 < regions.size() &&
               regions[last + 1].oldFirst - diffContext <=
                   regions[last].oldFirst + regions[last].oldCount + diffContext) {
            ++last;
        }
        failed = emit(hunkOf(texts, std::span(regions).subspan(first, last - first + 1)));
        first = last + 1;
    }
    return failed;
}

std::string unifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        const std::vector<Region>& regions) {
    std::string out;
    unifiedDiff(name, before, after, regions, [&out](std::string_view hunk) {
        out.append(hunk);
        return 0;
    });
    return out;
}

} // namespace snipcut
