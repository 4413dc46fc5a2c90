/*
 * Turns a finished run into three texts: a line index, a listing padded to source line numbers,
 * and JSON. All of them walk the spans in order and rely on one shared rule: the cut's text holds
 * the lines of the excerpts back to back, so a running position plus each span's line count is
 * enough to find an excerpt. Nothing is cut or read here, and the results are returned as strings.
 * Strings bound for JSON go through one escaper, which checks UTF-8 a sequence at a time.
 */
#include "report.hpp"

namespace snipcut {

namespace {

// Both ends are inclusive, so the last line is first + count - 1: first 4 with count 3 gives "4
// 6", and count 0 gives "4 3", the form of an empty range.
std::string lineRange(const char* kind, std::int64_t line, std::int64_t first, std::int64_t count) {
    return std::string(kind) + " " + std::to_string(line) + " " + std::to_string(first) + " " +
           std::to_string(first + count - 1);
}

} // namespace

std::string indexText(const Run& run) {
    std::string out = "snipcut-excerpts 2\n";
    if (!run.cut.error.empty()) {
        return out + "error " + run.cut.error + "\nend\n";
    }
    for (const Comment& comment : run.comments) {
        out += "comment " + commentText(comment) + "\n";
    }
    // The line in code.snippet where the next excerpt starts. Excerpts of 3 and 2 lines give the
    // ranges 1 to 3 and 4 to 5.
    std::int64_t at = 1;
    size_t part = 0;
    for (size_t i = 0; i < run.cut.spans.size(); ++i) {
        const Span& span = run.cut.spans[i];
        out += lineRange("excerpt", span.line, at, span.lines) + (span.closed ? " 1\n" : " 0\n");
        // The cursor runs on across excerpts and only moves forward, so the parts must be ordered
        // by the excerpt they belong to; one out of order would stop it, and the parts after it
        // would be left out.
        for (; part < run.parts.spans.size() && run.parts.excerpt[part] == i; ++part) {
            out += lineRange("part", run.parts.spans[part].line, run.parts.first[part],
                             run.parts.spans[part].lines) +
                   "\n";
        }
        at += span.lines;
    }
    if (!run.warning.empty()) {
        out += "warning " + run.warning + "\n";
    }
    return out + "end\n";
}

std::string numberedText(const Excerpts& cut) {
    std::string out;
    std::int64_t at = 1;
    size_t from = 0;
    for (const Span& span : cut.spans) {
        if (span.lines <= 0) {
            continue;
        }
        // Spans must come in ascending order without overlap: a negative difference would turn
        // into a huge count in the cast.
        out.append(static_cast<size_t>(span.line - at), '\n');
        size_t to = from;
        for (std::int64_t line = 0; line < span.lines; ++line) {
            // Steps past one line feed for each line, so the text must hold a feed for every line
            // the spans count; a failed find would wrap round to 0.
            to = cut.text.find('\n', to) + 1;
        }
        out.append(cut.text, from, to - from);
        from = to;
        at = span.line + span.lines;
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes` (RFC 3629), or 0.
size_t sequenceLength(std::string_view bytes) {
    // Plain char may be signed, which would make bytes from 0x80 up compare as negative.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(0);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
    // below within bounds.
    if (length == 0 || length > bytes.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    unsigned char second = length > 1 ? byte(1) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

void appendString(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text[0]);
        size_t length = sequenceLength(text);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            constexpr std::string_view hex = "0123456789abcdef";
            out.append("\\u00").append(1, hex[c >> 4]).append(1, hex[c & 0xF]);
        } else if (length == 0) {
            out += "\\ufffd";
            length = 1;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length == 0 ? 1 : length);
    }
    out += '"';
}

} // namespace

std::string jsonText(const Run& run, std::string_view source, std::string_view start,
                     std::string_view end) {
    const Excerpts& cut = run.cut;
    std::string out = "{\"source\": ";
    appendString(out, source);
    out += ", \"start\": ";
    appendString(out, start);
    out += ", \"end\": ";
    appendString(out, end);
    out += ", \"comments\": [";
    for (size_t i = 0; i < run.comments.size(); ++i) {
        out += i == 0 ? "" : ", ";
        appendString(out, commentText(run.comments[i]));
    }
    // Written without quotes, so a lineno that isn't empty must already be the text of a number.
    out += "], \"lineno\": " + (cut.lineno.empty() ? std::string("null") : cut.lineno);
    out += ", \"excerpts\": [";
    // What is left of the text, its front always at the current excerpt; each round drops the
    // lines it has written.
    std::string_view rest = cut.text;
    for (size_t i = 0; i < cut.spans.size(); ++i) {
        const Span& span = cut.spans[i];
        size_t length = 0;
        for (std::int64_t line = 0; line < span.lines; ++line) {
            length = rest.find('\n', length) + 1;
        }
        out += i == 0 ? "" : ", ";
        out += "{\"line\": " + std::to_string(span.line) +
               ", \"lines\": " + std::to_string(span.lines) +
               ", \"closed\": " + (span.closed ? "true" : "false") + ", \"text\": ";
        appendString(out, rest.substr(0, length));
        out += ", \"parts\": [";
        const char* comma = "";
        // Looks through all parts for each excerpt, so unlike indexText it doesn't depend on their
        // order.
        for (size_t part = 0; part < run.parts.spans.size(); ++part) {
            if (run.parts.excerpt[part] == i) {
                out += comma;
                out += "{\"line\": " + std::to_string(run.parts.spans[part].line) +
                       ", \"lines\": " + std::to_string(run.parts.spans[part].lines) + "}";
                comma = ", ";
            }
        }
        out += "]}";
        rest.remove_prefix(length);
    }
    return out + "]}\n";
}

} // namespace snipcut
