#include "extract.hpp"

#include "text.hpp"

#include <charconv>
#include <string>

namespace snipcut {

namespace {

constexpr std::string_view elision = "// ...";

bool isMarkerLine(std::string_view line, std::string_view marker) {
    // Most lines tell by their first byte past the indentation: a printable ASCII byte other
    // than the marker's first cannot start the trimmed form.
    size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) {
        ++first;
    }
    if (first == line.size()) {
        return false; // trims to nothing, and a marker is never empty
    }
    auto c = static_cast<unsigned char>(line[first]);
    if (c > ' ' && c < 0x80 && c != static_cast<unsigned char>(marker.front())) {
        return false;
    }
    return trimSpace(line) == marker;
}

// One write per line, line feed included: the copy is cheaper than a second system call.
FileError writeLine(Output out, std::string_view line, std::string& scratch) {
    scratch.assign(line);
    scratch += '\n';
    return {"write", out.name, writeAll(out.fd, scratch)};
}

// A marker line keeps everything around its marker: indentation, trailing blanks. White
// space holds no '/', so the marker occurs in the line just once, where the trimmed form
// starts (any later occurrence would overlap it): rewriting that one rewrites them all.
FileError writeMarkerLine(Output out, std::string_view line, std::string_view marker,
                          std::string& scratch) {
    auto at = static_cast<size_t>(trimSpace(line).data() - line.data());
    scratch.assign(line.substr(0, at));
    scratch += elision;
    scratch += line.substr(at + marker.size());
    scratch += '\n';
    return {"write", out.name, writeAll(out.fd, scratch)};
}

FileError writeCount(Output out, std::int64_t count) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, count);
    return {"write", out.name,
            writeAll(out.fd, std::string_view(digits, static_cast<size_t>(result.ptr - digits)))};
}

// Copies the lines after a start marker line up to and including the end marker line.
FileError copySnippetBody(LineReader& reader, std::string_view endMarker, Output codeDest,
                          std::string& scratch) {
    while (nextLine(reader)) {
        if (isMarkerLine(reader.line, endMarker)) {
            return writeMarkerLine(codeDest, reader.line, endMarker, scratch);
        }
        if (FileError failed = writeLine(codeDest, reader.line, scratch)) {
            return failed;
        }
    }
    return {};
}

} // namespace

std::int64_t gotoStart(LineReader& reader, std::string_view startMarker) {
    std::int64_t count = 0;
    // A marker line holds its marker, so lines without it are passed over unseen.
    while (nextLineContaining(reader, startMarker, count)) {
        if (isMarkerLine(reader.line, startMarker)) {
            return count;
        }
        ++count;
    }
    return -1;
}

FileError extractSnippets(LineReader& reader, std::string_view startMarker,
                          std::string_view endMarker, Output codeDest, Output lineDest) {
    std::string scratch;
    bool first = true;
    for (std::int64_t lineno; (lineno = gotoStart(reader, startMarker)) >= 0;) {
        // Later counts would run on into the first one's digits; readers take the file as
        // the one number that places the listing.
        if (first) {
            if (FileError failed = writeCount(lineDest, lineno)) {
                return failed;
            }
            first = false;
        }
        if (FileError failed = writeMarkerLine(codeDest, reader.line, startMarker, scratch)) {
            return failed;
        }
        if (FileError failed = copySnippetBody(reader, endMarker, codeDest, scratch)) {
            return failed;
        }
    }
    return {};
}

} // namespace snipcut
