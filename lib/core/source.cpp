/*
 * Cuts excerpts by two routes that must agree. cutSourceFile streams the file through a LineReader
 * for a single pair of words; indexSource loads it once and notes where possible marker lines
 * stand, so that each later cutExcerpts call hands the ordinary cutter only the slice that
 * matters. The index merely narrows the input: pairing markers and reporting errors stay with that
 * cutter.
 */
#include "source.hpp"

#include "linereader.hpp"
#include "readfile.hpp"
#include "sys.hpp"
#include "text.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace snipcut {

Excerpts cutSourceFile(const std::string& source, std::string_view start, std::string_view end,
                       const std::vector<Comment>& comments) {
    int fd = openFile(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Excerpts failed;
        failed.error = describe({"open", source, errno});
        return failed;
    }
    LineReader reader;
    reader.fd = fd;
    Excerpts cut = cutExcerpts(reader, start, end, comments);
    closeFile(fd);
    // A line too long is no failed read, so the cutter's own result stands; a real read error
    // replaces the message.
    if (reader.error != 0 && reader.error != tooLongError) {
        cut.error = describe({"read", source, reader.error});
    }
    return cut;
}

namespace {

// Finds the marker lines of `source`; leaves it unindexed when a line is too long, which its
// cuts then tell as snipcut tells it.
void indexMarkers(IndexedSource& source) {
    std::string_view bytes = source.bytes;
    std::int64_t line = 1;
    for (size_t at = 0; at < bytes.size(); ++line) {
        size_t feed = bytes.find('\n', at);
        size_t next = feed == std::string_view::npos ? bytes.size() : feed + 1;
        if (next - at >= maxLineRoom) {
            // A partial index would hide later markers, so it is dropped and `indexed` stays
            // false, which sends cutExcerpts over all the bytes.
            source.markers.clear();
            return;
        }
        std::string_view text = bytes.substr(at, next - at);
        // One line feed goes first, then one carriage return, so that "\r\n" is removed whole
        // before trimming.
        text = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
        text = text.ends_with('\r') ? text.substr(0, text.size() - 1) : text;
        std::string_view trimmed = trimSpace(text);
        // The words to cut are not known yet, so each line that opens with a comment sign and a
        // space is kept as a candidate, ordinary comments included.
        if (std::any_of(source.comments.begin(), source.comments.end(),
                        [trimmed](const Comment& comment) {
                            return trimmed.starts_with(comment.open) &&
                                   trimmed.substr(comment.open.size()).starts_with(' ');
                        })) {
            auto found = source.markers.find(trimmed);
            if (found == source.markers.end()) {
                found = source.markers
                            .emplace(std::string(trimmed), std::vector<IndexedSource::Marker>{})
                            .first;
            }
            // Lines are visited from the top, so each list is sorted by line; the front, back and
            // binary search in cutExcerpts rely on that.
            found->second.push_back({line, at, next});
        }
        at = next;
    }
    source.indexed = true;
}

} // namespace

IndexedSource indexSource(const std::string& path, const std::vector<Comment>& comments) {
    IndexedSource source;
    source.path = path;
    source.comments = comments;
    if (FileError failed = readWhole(path, source.bytes)) {
        source.error = describe(failed);
        return source;
    }
    indexMarkers(source);
    return source;
}

Excerpts cutExcerpts(const IndexedSource& source, std::string_view start, std::string_view end) {
    if (!source.error.empty()) {
        Excerpts failed;
        failed.error = source.error;
        return failed;
    }
    if (!source.indexed) {
        return cutExcerpts(std::string_view(source.bytes), start, end, source.comments);
    }
    MarkerLines markers;
    setMarkerLines(markers, source.comments, start, end);
    // The excerpts lie from the first start marker line, of any form, to the first end marker
    // line after the last one; nothing before or after them changes what is cut.
    const IndexedSource::Marker* first = nullptr;
    const IndexedSource::Marker* last = nullptr;
    for (const MarkerForm& form : markers.forms) {
        auto starts = source.markers.find(form.start);
        if (starts != source.markers.end()) {
            if (first == nullptr || starts->second.front().line < first->line) {
                first = &starts->second.front();
            }
            if (last == nullptr || starts->second.back().line > last->line) {
                last = &starts->second.back();
            }
        }
    }
    if (first == nullptr) {
        return {};
    }
    // When no end marker follows the last start, the slice runs to the end of the file, so the
    // cutter meets the unclosed excerpt just as it would in the whole source.
    size_t until = source.bytes.size();
    for (const MarkerForm& form : markers.forms) {
        auto ends = source.markers.find(form.end);
        if (ends != source.markers.end()) {
            // The first end marker strictly below the last start; across the forms the nearest one
            // wins.
            auto after =
                std::upper_bound(ends->second.begin(), ends->second.end(), last->line,
                                 [](std::int64_t line, const IndexedSource::Marker& marker) {
                                     return line < marker.line;
                                 });
            until = after != ends->second.end() ? std::min(until, after->end) : until;
        }
    }
    // The slice starts at `first`, so its line number goes along to keep positions counted from
    // the top of the file.
    return cutExcerpts(std::string_view(source.bytes).substr(first->begin, until - first->begin),
                       first->line, start, end, source.comments);
}

} // namespace snipcut
