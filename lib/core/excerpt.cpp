/*
 * Cuts excerpts out of a source into memory and reshapes them for a listing. The cutting overloads
 * end in the one that takes a reader, where extractSnippets fills the text, the count and the
 * spans. Text and spans are then read in step: a span owns the next `lines` lines of the text, so
 * a change to one must be matched in the other. lineShortOfDedent and shaped expect a cut that
 * still has its marker lines.
 */
#include "excerpt.hpp"

#include "linereader.hpp"

#include <algorithm>
#include <charconv>
#include <span>
#include <string>

namespace snipcut {

Excerpts cutExcerpts(LineReader& reader, std::string_view start, std::string_view end,
                     const std::vector<Comment>& comments) {
    Excerpts cut;
    MarkerLines markers;
    setMarkerLines(markers, comments, start, end);
    // With a memory target the descriptor -1 goes unused and writing reports no error, so the
    // result is dropped. A failed read ends the cut as the end of the source would and shows only
    // in reader.error.
    extractSnippets(reader, markers.forms, markers.needle, {-1, "code.snippet", &cut.text},
                    {-1, "code.lineno", &cut.lineno}, &cut.spans);
    if (reader.error == tooLongError) {
        cut.error = tooLongMessage;
    }
    return cut;
}

Excerpts cutExcerpts(std::string_view part, std::int64_t firstLine, std::string_view start,
                     std::string_view end, const std::vector<Comment>& comments) {
    LineReader reader;
    reader.fromMemory = true;
    reader.memory = part;
    Excerpts cut = cutExcerpts(reader, start, end, comments);
    if (firstLine != 1) {
        for (Span& span : cut.spans) {
            span.line += firstLine - 1;
        }
        // Empty when no start marker was found, and std::stoll throws on an empty string.
        if (!cut.lineno.empty()) {
            cut.lineno = std::to_string(std::stoll(cut.lineno) + firstLine - 1);
        }
    }
    return cut;
}

Excerpts cutExcerpts(std::string_view source, std::string_view start, std::string_view end,
                     const std::vector<Comment>& comments) {
    return cutExcerpts(source, 1, start, end, comments);
}

std::string readTabSize(std::string_view value, int& size) {
    int read = 0;
    auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), read);
    // from_chars accepts a number with text after it, so the end is compared too: "4x" is refused.
    // `size` keeps its value on a refusal.
    if (err != std::errc() || end != value.data() + value.size() || read < 1 || read > 64) {
        return "a number from 1 to 64, not '" + std::string(value) + "'";
    }
    size = read;
    return "";
}

std::string missingEndMarker(const Excerpts& cut, std::string_view source,
                             std::string_view endMarker) {
    // An excerpt without an end marker takes the rest of the source, so none can follow it and the
    // last span is enough to ask.
    if (cut.spans.empty() || cut.spans.back().closed) {
        return "";
    }
    return "no end marker " + std::string(endMarker) + " follows the excerpt of " +
           std::string(source) + " that starts at its line " +
           std::to_string(cut.spans.back().line) + ": it runs to the end of the file";
}

std::string noExcerpt(std::string_view source, std::string_view startMarker,
                      std::string_view endMarker) {
    std::string message = "no excerpt between ";
    message.append(startMarker).append(" and ").append(endMarker).append(" in ").append(source);
    return message;
}

namespace {

// The columns a line's leading blanks and tabs take, tabs reaching the next multiple of
// `tabSize`; -1 for a line of nothing else, which takes no part in the shared indentation.
int indentOf(std::string_view line, int tabSize) {
    int column = 0;
    for (char c : line) {
        if (c == ' ') {
            ++column;
        } else if (c == '\t') {
            // From column 2 with tab stops of 8 this adds 6; from column 8 it adds 8. A `tabSize`
            // of 0 would divide by zero.
            column += tabSize - column % tabSize;
        } else {
            return column;
        }
    }
    return -1;
}

// The line with its tabs expanded and as many of its first `drop` columns gone as are blanks.
// Columns are counted in characters: a UTF-8 continuation byte takes none.
std::string dedented(std::string_view line, int drop, int tabSize) {
    std::string out;
    int column = 0;
    for (char c : line) {
        if (c == '\t') {
            // A tab can be removed in part: with a drop of 4 and tab stops of 8, a leading tab
            // leaves columns 4 to 7 as four blanks.
            int next = column + tabSize - column % tabSize;
            for (; column < next; ++column) {
                if (column >= drop) {
                    out.push_back(' ');
                }
            }
            continue;
        }
        // With a drop of 4 and text at column 2, the drop falls to 2, so the text and the blanks
        // after it are kept.
        if (c != ' ') {
            // The text keeps its place however many columns were asked for.
            drop = std::min(drop, column);
        }
        if (column >= drop) {
            out.push_back(c);
        }
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return out;
}

// The first `count` lines of `rest`, taken off it.
std::vector<std::string_view> takeLines(std::string_view& rest, std::int64_t count) {
    std::vector<std::string_view> lines;
    for (std::int64_t i = 0; i < count && !rest.empty(); ++i) {
        size_t feed = rest.find('\n');
        lines.push_back(rest.substr(0, feed));
        // Moving `rest` on is what lets the caller's next span find its own lines.
        rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
    }
    return lines;
}

// The columns of indentation that every line with more than blanks has.
int sharedIndent(std::span<const std::string_view> lines, int tabSize) {
    int shared = -1;
    for (std::string_view line : lines) {
        int indent = indentOf(line, tabSize);
        if (indent >= 0 && (shared < 0 || indent < shared)) {
            shared = indent;
        }
    }
    return std::max(shared, 0);
}

// The lines of a span that `shape` shows, within `lines`.
std::span<const std::string_view> shownLines(const std::vector<std::string_view>& lines,
                                             const Span& span, Shape shape) {
    size_t first = 0;
    size_t last = lines.size();
    if (!shape.markers) {
        first = std::min<size_t>(1, last);
        // Of 5 lines, a closed span shows the middle 3, an unclosed one the last 4. `closed`
        // outlives the dropped markers, so a second such pass would take lines of text.
        last = span.closed ? std::max(first, last - 1) : last;
    }
    return {lines.data() + first, last - first};
}

} // namespace

std::int64_t lineShortOfDedent(const Excerpts& cut, Shape shape) {
    // dedentShared is negative and ends here too: no line with text has less than the shared
    // indentation.
    if (shape.dedent <= 0) {
        return 0;
    }
    std::string_view rest = cut.text;
    for (const Span& span : cut.spans) {
        std::vector<std::string_view> lines = takeLines(rest, span.lines);
        std::span<const std::string_view> shown = shownLines(lines, span, shape);
        for (size_t i = 0; i < shown.size(); ++i) {
            if (int indent = indentOf(shown[i], shape.tabSize);
                indent >= 0 && indent < shape.dedent) {
                return span.line + (shown.data() - lines.data()) + static_cast<std::int64_t>(i);
            }
        }
    }
    return 0;
}

Excerpts shaped(const Excerpts& cut, Shape shape) {
    Excerpts out;
    out.lineno = cut.lineno;
    out.error = cut.error;
    std::string_view rest = cut.text;
    for (const Span& span : cut.spans) {
        std::vector<std::string_view> lines = takeLines(rest, span.lines);
        std::span<const std::string_view> shown = shownLines(lines, span, shape);
        Span kept = span;
        kept.line += shown.data() - lines.data();
        kept.lines = static_cast<std::int64_t>(shown.size());
        // Marker lines that are kept count as well, so an unindented one makes the shared
        // indentation 0.
        int drop = shape.dedent == dedentShared ? sharedIndent(shown, shape.tabSize) : shape.dedent;
        for (std::string_view line : shown) {
            // Tabs are expanded whenever dedent is asked for, whatever indentation is shared.
            out.text += shape.dedent != 0 ? dedented(line, drop, shape.tabSize) : std::string(line);
            out.text += '\n';
        }
        // Kept even with no line left, which is how finishRun can warn of it.
        out.spans.push_back(kept);
    }
    return out;
}

} // namespace snipcut
