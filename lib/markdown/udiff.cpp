#include "udiff.hpp"

#include <algorithm>
#include <numeric>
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

constexpr int diffContext = 3;

// A text read a line at a time, forward only, so that no list of its lines is held: the hunks
// and their regions come in order.
struct Lines {
    std::string_view text;
    size_t at = 0; // where line `line` starts
    int line = 1;
    int count = 0;    // lines in all
    bool feed = true; // whether the last one ends in a line feed

    explicit Lines(std::string_view all)
        : text(all), count(static_cast<int>(std::count(all.begin(), all.end(), '\n'))),
          feed(all.empty() || all.back() == '\n') {
        count += feed ? 0 : 1;
    }

    // Line `number`, at or after the one read last, without its line feed.
    std::string_view get(int number) {
        for (; line < number; ++line) {
            at = std::min(text.find('\n', at), text.size()) + 1;
        }
        return text.substr(at, std::min(text.find('\n', at), text.size()) - at);
    }
};

struct Texts {
    Lines oldLines, newLines;
};

// The lines of one hunk, given to `emit` some 64 KiB at a time, so that a hunk as long as the
// file is never held whole.
struct Hunk {
    std::string body;
    const std::function<int(std::string_view)>& emit;
    int failed = 0;

    void flush(size_t atLeast) {
        if (failed == 0 && body.size() >= atLeast) {
            failed = emit(body);
            body.clear();
        }
    }
};

// Adds a line; `oldLine` and `newLine` are its numbers on each side it is on.
void addLine(Hunk& hunk, const Texts& texts, char mark, std::string_view text, int oldLine,
             int newLine) {
    hunk.body += mark;
    hunk.body.append(text);
    hunk.body += '\n';
    bool inOld = mark != '+';
    bool inNew = mark != '-';
    bool oldEnd = inOld && !texts.oldLines.feed && oldLine == texts.oldLines.count;
    bool newEnd = inNew && !texts.newLines.feed && newLine == texts.newLines.count;
    if (oldEnd || newEnd) {
        hunk.body += "\\ No newline at end of file\n";
    }
    hunk.flush(size_t{1} << 16);
}

// Unchanged lines `from` to `to` (exclusive) of the old text, `shift` lines off in the new.
void addContext(Hunk& hunk, Texts& texts, int from, int to, int shift) {
    for (int line = from; line < to; ++line) {
        addLine(hunk, texts, ' ', texts.oldLines.get(line), line, line + shift);
    }
}

// Lines `first` to `first + count - 1` of `lines`.
std::vector<std::string_view> linesOf(Lines& lines, int first, int count) {
    std::vector<std::string_view> out;
    out.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int line = first; line < first + count; ++line) {
        out.push_back(lines.get(line));
    }
    return out;
}

// Gives `emit` the hunk of `regions`, whose context meets, with context before and after: its
// counts first, from the regions, then its lines.
int emitHunk(Texts& texts, std::span<const Region> regions,
             const std::function<int(std::string_view)>& emit) {
    int oldStart = std::max(1, regions.front().oldFirst - diffContext);
    int shift = regions.front().newFirst - regions.front().oldFirst;
    int newStart = oldStart + shift;
    int oldEnd = std::min(texts.oldLines.count + 1,
                          regions.back().oldFirst + regions.back().oldCount + diffContext);
    int oldCount = oldEnd - oldStart;
    int newCount = std::accumulate(
        regions.begin(), regions.end(), oldCount,
        [](int count, const Region& region) { return count + region.newCount - region.oldCount; });
    Hunk hunk{"@@ -" + range(oldStart, static_cast<size_t>(oldCount)) + " +" +
                  range(newStart, static_cast<size_t>(newCount)) + " @@\n",
              emit};
    int at = oldStart;
    for (const Region& region : regions) {
        addContext(hunk, texts, at, region.oldFirst, shift);
        int oldAt = region.oldFirst;
        int newAt = region.newFirst;
        changes(linesOf(texts.oldLines, region.oldFirst, region.oldCount),
                linesOf(texts.newLines, region.newFirst, region.newCount),
                [&](char mark, std::string_view text) {
                    addLine(hunk, texts, mark, text, oldAt, newAt);
                    oldAt += mark != '+' ? 1 : 0;
                    newAt += mark != '-' ? 1 : 0;
                });
        at = region.oldFirst + region.oldCount;
        shift = region.newFirst + region.newCount - at;
    }
    addContext(hunk, texts, at, oldEnd, shift);
    hunk.flush(1);
    return hunk.failed;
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
    Texts texts{Lines(before), Lines(after)};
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
        failed = emitHunk(texts, std::span(regions).subspan(first, last - first + 1), emit);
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
