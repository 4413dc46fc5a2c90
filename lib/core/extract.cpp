#include "extract.hpp"

#include "text.hpp"
#include "writeall.hpp"

#include <algorithm>
#include <charconv>
#include <initializer_list>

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

// Lines up to this size, line feed included, are copied next to their line feed and written
// with write(), cheaper than gathering; longer ones are gathered where they lie, so that no
// copy grows with the line.
constexpr size_t copyLimit = 4096;

// Writes a line, given in up to three parts, and its line feed in one system call.
FileError writeLine(Output out, std::string_view head, std::string_view middle = {},
                    std::string_view tail = {}) {
    if (out.memory != nullptr) {
        out.memory->append(head).append(middle).append(tail).push_back('\n');
        return {};
    }
    if (head.size() + middle.size() + tail.size() + 1 > copyLimit) {
        return {"write", out.name, writeAll(out.fd, {head, middle, tail, "\n"})};
    }
    char copy[copyLimit];
    char* at = copy;
    for (std::string_view part : {head, middle, tail}) {
        at = std::copy(part.begin(), part.end(), at);
    }
    *at++ = '\n';
    return {"write", out.name,
            writeAll(out.fd, std::string_view(copy, static_cast<size_t>(at - copy)))};
}

// A marker line keeps everything around its marker: indentation, trailing blanks. The marker
// is the line's trimmed form, so it starts where that does.
FileError writeMarkerLine(Output out, std::string_view line, std::string_view marker,
                          std::string_view replacement) {
    auto at = static_cast<size_t>(trimSpace(line).data() - line.data());
    return writeLine(out, line.substr(0, at), replacement, line.substr(at + marker.size()));
}

// The form whose start (or end) marker `line` is, or null.
const MarkerForm* markerForm(std::string_view line, std::span<const MarkerForm> forms, bool start) {
    auto found = std::find_if(forms.begin(), forms.end(), [&](const MarkerForm& form) {
        return isMarkerLine(line, start ? form.start : form.end);
    });
    return found == forms.end() ? nullptr : &*found;
}

FileError writeCount(Output out, std::int64_t count) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, count);
    std::string_view text(digits, static_cast<size_t>(result.ptr - digits));
    if (out.memory != nullptr) {
        out.memory->append(text);
        return {};
    }
    return {"write", out.name, writeAll(out.fd, text)};
}

// Copies the lines after a start marker line up to and including the end marker line of any
// form, counting them into `span`; the end marker line becomes its own form's elision.
FileError copySnippetBody(LineReader& reader, std::span<const MarkerForm> forms, Output codeDest,
                          Span& span) {
    while (nextLine(reader)) {
        ++span.lines;
        if (const MarkerForm* form = markerForm(reader.line, forms, false)) {
            span.closed = true;
            return writeMarkerLine(codeDest, reader.line, form->end, form->elision);
        }
        if (FileError failed = writeLine(codeDest, reader.line)) {
            return failed;
        }
    }
    return {};
}

// Reads lines until a start marker line of any form; answers its form, or null when no line
// was left, and in `count` how many lines it passed over.
const MarkerForm* gotoStart(LineReader& reader, std::span<const MarkerForm> forms,
                            std::string_view needle, std::int64_t& count) {
    count = 0;
    while (nextLineContaining(reader, needle, count)) {
        if (const MarkerForm* form = markerForm(reader.line, forms, true)) {
            return form;
        }
        ++count;
    }
    return nullptr;
}

} // namespace

std::int64_t gotoStart(LineReader& reader, std::string_view startMarker) {
    // A marker line holds its marker, so lines without it are passed over unseen.
    const MarkerForm form{startMarker, startMarker, elision};
    std::int64_t count = 0;
    return gotoStart(reader, std::span(&form, 1), startMarker, count) != nullptr ? count : -1;
}

FileError extractSnippets(LineReader& reader, std::string_view startMarker,
                          std::string_view endMarker, Output codeDest, Output lineDest,
                          std::vector<Span>* spans) {
    // A marker line holds its marker, so lines without it are passed over unseen.
    const MarkerForm form{startMarker, endMarker, elision};
    return extractSnippets(reader, std::span(&form, 1), startMarker, codeDest, lineDest, spans);
}

FileError extractSnippets(LineReader& reader, std::span<const MarkerForm> forms,
                          std::string_view needle, Output codeDest, Output lineDest,
                          std::vector<Span>* spans) {
    bool first = true;
    std::int64_t next = 1; // the source line that the search reads first
    std::int64_t lineno = 0;
    for (const MarkerForm* form; (form = gotoStart(reader, forms, needle, lineno)) != nullptr;) {
        Span span{next + lineno, 1, false};
        // Later counts would run on into the first one's digits; readers take the file as
        // the one number that places the listing.
        if (first) {
            if (FileError failed = writeCount(lineDest, lineno)) {
                return failed;
            }
            first = false;
        }
        if (FileError failed = writeMarkerLine(codeDest, reader.line, form->start, form->elision)) {
            return failed;
        }
        FileError failed = copySnippetBody(reader, forms, codeDest, span);
        next = span.line + span.lines;
        if (spans != nullptr) {
            spans->push_back(span);
        }
        if (failed) {
            return failed;
        }
    }
    return {};
}

} // namespace snipcut
