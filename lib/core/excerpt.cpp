#include "excerpt.hpp"

#include "linereader.hpp"
#include "readfile.hpp"
#include "sys.hpp"
#include "text.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <span>

namespace snipcut {

Excerpts cutExcerpts(const std::string& source, std::string_view start, std::string_view end) {
    Excerpts cut;
    int fd = openFile(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        cut.error = describe({"open", source, errno});
        return cut;
    }
    LineReader reader;
    reader.fd = fd;
    std::string startMarker = "// " + std::string(start);
    std::string endMarker = "// " + std::string(end);
    extractSnippets(reader, startMarker, endMarker, {-1, "code.snippet", &cut.text},
                    {-1, "code.lineno", &cut.lineno}, &cut.spans);
    closeFile(fd);
    if (reader.error == tooLongError) {
        cut.error = tooLongMessage;
    } else if (reader.error != 0) {
        cut.error = describe({"read", source, reader.error});
    }
    return cut;
}

namespace {

// The excerpts of `bytes`, which are the source's from line `first` on.
Excerpts cutFrom(std::string_view bytes, std::int64_t first, std::string_view start,
                 std::string_view end) {
    Excerpts cut;
    LineReader reader;
    reader.fromMemory = true;
    reader.memory = bytes;
    std::string startMarker = "// " + std::string(start);
    std::string endMarker = "// " + std::string(end);
    extractSnippets(reader, startMarker, endMarker, {-1, "code.snippet", &cut.text},
                    {-1, "code.lineno", &cut.lineno}, &cut.spans);
    for (Span& span : cut.spans) {
        span.line += first - 1;
    }
    if (!cut.lineno.empty()) {
        cut.lineno = std::to_string(std::stoll(cut.lineno) + first - 1);
    }
    return cut;
}

} // namespace

IndexedSource indexSource(const std::string& path) {
    IndexedSource source;
    source.path = path;
    if (readWhole(path, source.bytes) != 0) {
        return source; // each cut tells the failure as snipcut would
    }
    std::string_view bytes = source.bytes;
    std::int64_t line = 1;
    for (size_t at = 0; at < bytes.size(); ++line) {
        size_t feed = bytes.find('\n', at);
        size_t next = feed == std::string_view::npos ? bytes.size() : feed + 1;
        if (next - at >= maxLineRoom) {
            source.bytes.clear();
            source.markers.clear();
            return source;
        }
        std::string_view text = bytes.substr(at, next - at);
        text = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
        text = text.ends_with('\r') ? text.substr(0, text.size() - 1) : text;
        std::string_view trimmed = trimSpace(text);
        if (trimmed.starts_with("// ")) {
            auto found = source.markers.find(trimmed);
            if (found == source.markers.end()) {
                found = source.markers
                            .emplace(std::string(trimmed), std::vector<IndexedSource::Marker>{})
                            .first;
            }
            found->second.push_back({line, at, next});
        }
        at = next;
    }
    source.whole = true;
    return source;
}

Excerpts cutExcerpts(const IndexedSource& source, std::string_view start, std::string_view end) {
    if (!source.whole) {
        return cutExcerpts(source.path, start, end);
    }
    auto starts = source.markers.find("// " + std::string(start));
    if (starts == source.markers.end()) {
        return {};
    }
    // The excerpts lie from the first start marker line to the first end marker line after
    // the last start marker line; nothing before or after them changes what is cut.
    const IndexedSource::Marker& first = starts->second.front();
    const IndexedSource::Marker& last = starts->second.back();
    size_t until = source.bytes.size();
    auto ends = source.markers.find("// " + std::string(end));
    if (ends != source.markers.end()) {
        auto after = std::upper_bound(ends->second.begin(), ends->second.end(), last.line,
                                      [](std::int64_t line, const IndexedSource::Marker& marker) {
                                          return line < marker.line;
                                      });
        until = after != ends->second.end() ? after->end : until;
    }
    return cutFrom(std::string_view(source.bytes).substr(first.begin, until - first.begin),
                   first.line, start, end);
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
            column += tabSize - column % tabSize;
        } else {
            return column;
        }
    }
    return -1;
}

// The line with its tabs expanded and its first `drop` columns gone. Columns are counted in
// characters: a UTF-8 continuation byte takes none.
std::string dedented(std::string_view line, int drop, int tabSize) {
    std::string out;
    int column = 0;
    for (char c : line) {
        if (c == '\t') {
            int next = column + tabSize - column % tabSize;
            for (; column < next; ++column) {
                if (column >= drop) {
                    out.push_back(' ');
                }
            }
            continue;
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

} // namespace

Excerpts shaped(const Excerpts& cut, Shape shape) {
    Excerpts out;
    out.lineno = cut.lineno;
    out.error = cut.error;
    std::string_view rest = cut.text;
    for (const Span& span : cut.spans) {
        std::vector<std::string_view> lines = takeLines(rest, span.lines);
        Span kept = span;
        size_t first = 0;
        size_t last = lines.size();
        if (!shape.markers) {
            first = std::min<size_t>(1, last);
            last = span.closed ? std::max(first, last - 1) : last;
            kept.line += static_cast<std::int64_t>(first);
        }
        kept.lines = static_cast<std::int64_t>(last - first);
        std::span<const std::string_view> shown(lines.data() + first, last - first);
        int drop = shape.dedent ? sharedIndent(shown, shape.tabSize) : 0;
        for (std::string_view line : shown) {
            out.text += drop > 0 ? dedented(line, drop, shape.tabSize) : std::string(line);
            out.text += '\n';
        }
        out.spans.push_back(kept);
    }
    return out;
}

} // namespace snipcut
