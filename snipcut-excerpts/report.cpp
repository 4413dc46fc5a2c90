/*
 * Turns a finished Run into text, either the line-based index or JSON, and touches no file itself.
 * indexText and jsonText check cut.error first and hand a failed cut to failedIndex or failedJson,
 * so an error comes alone, without the run's comments or warnings. Otherwise they walk cut.spans
 * and run.parts in step, one cursor over the parts moving on while a part belongs to the current
 * excerpt. Messages, names and snippet text go through oneLine or appendString, which keep them
 * from breaking their line or their quotes. numberedText instead spreads the snippet out to its
 * source lines.
 */
#include "report.hpp"

#include "text.hpp"

namespace snipcut {

namespace {

// The last line is inclusive: `first` 4 and `count` 3 give "4 6", while a count of 0 gives "4 3",
// the form of an excerpt that shows no line.
std::string lineRange(const char* kind, std::int64_t line, std::int64_t first, std::int64_t count) {
    return std::string(kind) + " " + std::to_string(line) + " " + std::to_string(first) + " " +
           std::to_string(first + count - 1);
}

// `text` on one line of the index, whatever it holds.
std::string oneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Doubling the backslash is what lets a reader undo the escapes: a backslash followed by
        // the letter n stays distinct from a real line feed.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string failedIndex(std::string_view message) {
    return std::string(indexHead) + "error " + oneLine(message) + "\nend\n";
}

std::string indexText(const Run& run) {
    if (!run.cut.error.empty()) {
        return failedIndex(run.cut.error);
    }
    std::string out(indexHead);
    for (const Comment& comment : run.comments) {
        out += "comment " + oneLine(commentText(comment)) + "\n";
    }
    for (const std::string& name : run.taken) {
        out += "took " + oneLine(name) + "\n";
    }
    // An empty rest still gets its line; a missing line means that no rest was set at all.
    if (run.rest) {
        out += "rest " + oneLine(*run.rest) + "\n";
    }
    out += run.numbers ? "numbers 1\n" : "numbers 0\n";
    // `at` is the next free line of the snippet: excerpts of 3 and 2 lines get 1 to 3 and 4 to 5,
    // and an empty one leaves it where it is.
    std::int64_t at = 1;
    size_t part = 0;
    for (size_t i = 0; i < run.cut.spans.size(); ++i) {
        const Span& span = run.cut.spans[i];
        out += lineRange("excerpt", span.line, at, span.lines) + (span.closed ? " 1\n" : " 0\n");
        // `part` carries over between excerpts and stops at the first part of a later one. Parts
        // must be stored in the order of their excerpts: one out of order would block the cursor,
        // and the parts from there on would be left out.
        for (; part < run.parts.spans.size() && run.parts.excerpt[part] == i; ++part) {
            out += lineRange("part", run.parts.spans[part].line, run.parts.first[part],
                             run.parts.spans[part].lines) +
                   "\n";
        }
        at += span.lines;
    }
    for (const std::string& warning : run.warnings) {
        out += "warning " + oneLine(warning) + "\n";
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
        out.append(static_cast<size_t>(span.line - at), '\n');
        size_t to = from;
        for (std::int64_t line = 0; line < span.lines; ++line) {
            // Relies on a line feed after each line of cut.text: without one, npos + 1 wraps to 0
            // and sends `to` back to the start.
            to = cut.text.find('\n', to) + 1;
        }
        out.append(cut.text, from, to - from);
        from = to;
        at = span.line + span.lines;
    }
    return out;
}

namespace {

void appendString(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text[0]);
        // The number of bytes this turn consumes. ASCII is settled here, so the 0 handled further
        // down can only come from utf8Length, for bytes that form no character.
        size_t length = c < 0x80 ? 1 : utf8Length(text);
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
            // Only the one bad byte is dropped, so valid text right after it survives; left at 0,
            // the loop would not advance.
            length = 1;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    out += '"';
}

} // namespace

std::string failedJson(std::string_view message) {
    std::string out = "{\"error\": ";
    appendString(out, message);
    return out + "}\n";
}

std::string jsonText(const Run& run, std::string_view source, std::string_view start,
                     std::string_view end) {
    const Excerpts& cut = run.cut;
    if (!cut.error.empty()) {
        return failedJson(cut.error);
    }
    std::string out;
    // Only an estimate to save reallocations: parts repeat snippet lines that it does not count,
    // and the string grows when it must.
    out.reserve(cut.text.size() + cut.text.size() / 8 + 64 * cut.spans.size() + 256);
    out = "{\"source\": ";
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
    // Written without quotes or escapes, so a lineno that is not empty must already be a JSON
    // number.
    out += "], \"lineno\": " + (cut.lineno.empty() ? std::string("null") : cut.lineno);
    out += run.numbers ? ", \"numbers\": true" : ", \"numbers\": false";
    out += ", \"warnings\": [";
    for (size_t i = 0; i < run.warnings.size(); ++i) {
        out += i == 0 ? "" : ", ";
        appendString(out, run.warnings[i]);
    }
    out += "]";
    if (!run.taken.empty()) {
        out += ", \"took\": [";
        for (size_t i = 0; i < run.taken.size(); ++i) {
            out += i == 0 ? "" : ", ";
            appendString(out, run.taken[i]);
        }
        out += "]";
    }
    if (run.rest) {
        out += ", \"rest\": ";
        appendString(out, *run.rest);
    }
    out += ", \"excerpts\": [";
    const std::vector<std::string_view> texts = partTexts(cut, run.parts);
    std::string_view rest = cut.text;
    size_t part = 0; // the parts come in the order of their excerpts
    for (size_t i = 0; i < cut.spans.size(); ++i) {
        const Span& span = cut.spans[i];
        // `rest` starts at the current excerpt because each turn cuts off the bytes it used;
        // skipping that step would shift the text of the excerpts after it.
        const size_t length = linesLength(rest, span.lines);
        out += i == 0 ? "" : ", ";
        out += "{\"line\": " + std::to_string(span.line) +
               ", \"lines\": " + std::to_string(span.lines) +
               ", \"closed\": " + (span.closed ? "true" : "false") + ", \"text\": ";
        appendString(out, rest.substr(0, length));
        out += ", \"parts\": [";
        // `comma` starts empty again for each excerpt, while `part` runs on through all of them
        // and indexes `texts` and run.parts alike.
        for (const char* comma = ""; part < run.parts.spans.size() && run.parts.excerpt[part] == i;
             ++part, comma = ", ") {
            out += comma;
            out += "{\"line\": " + std::to_string(run.parts.spans[part].line) +
                   ", \"lines\": " + std::to_string(run.parts.spans[part].lines) + ", \"text\": ";
            appendString(out, texts[part]);
            out += "}";
        }
        out += "]}";
        rest.remove_prefix(length);
    }
    return out + "]}\n";
}

std::string fenceJson(const FenceNaming& fence) {
    std::string out = "{\"source\": ";
    appendString(out, fence.words[0]);
    out += ", \"start\": ";
    appendString(out, fence.words[1]);
    out += ", \"end\": ";
    appendString(out, fence.words[2]);
    out += ", \"settings\": [";
    for (const std::string& setting : fence.settings) {
        // The first setting is recognised by its address, which works only while the loop variable
        // is a reference into the vector; a copy would put a comma before the first one too.
        out += &setting == fence.settings.data() ? "" : ", ";
        appendString(out, setting);
    }
    out += "], \"rest\": ";
    appendString(out, fence.rest);
    return out + "}\n";
}

} // namespace snipcut
