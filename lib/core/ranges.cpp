/*
 * Turns the textual line choices into numeric ranges, then applies them to excerpts that are
 * already cut. readRanges looks at syntax alone and leaves open ends as 1 or the largest int64, so
 * its result fits excerpts of any length; keptParts clamps it to each one. A reversed range such
 * as 5-3 therefore reads without complaint and later keeps nothing.
 */
#include "ranges.hpp"

#include <algorithm>
#include <charconv>

namespace snipcut {

namespace {

std::string_view trimBlanks(std::string_view text) {
    size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) {
        return {};
    }
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// A line number, or `open` for an empty one; false for anything else, 0 included.
bool readLine(std::string_view text, std::int64_t open, std::int64_t& line) {
    text = trimBlanks(text);
    if (text.empty()) {
        line = open;
        return true;
    }
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), line);
    // The end check refuses trailing text, as in "5-7" left over from "3-5-7"; the lower bound
    // refuses 0 and the negative that "3--5" leaves.
    return err == std::errc() && end == text.data() + text.size() && line >= 1;
}

} // namespace

// `malformed` must come in empty: the linerange loop runs only while it is, and would otherwise
// answer no ranges.
std::vector<LineRange> readRanges(std::string_view firstline, std::string_view lastline,
                                  std::string_view linerange, std::string& malformed) {
    constexpr LineRange all;
    std::vector<LineRange> ranges;
    if (trimBlanks(linerange).empty()) {
        LineRange range;
        if (!readLine(firstline, all.first, range.first)) {
            malformed = "firstline=" + std::string(firstline) + " is not a line number";
        } else if (!readLine(lastline, all.last, range.last)) {
            malformed = "lastline=" + std::string(lastline) + " is not a line number";
        } else {
            ranges.push_back(range);
        }
        return ranges;
    }
    for (std::string_view rest = linerange; malformed.empty();) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        size_t dash = item.find('-');
        LineRange range;
        // A lone number is read into both ends, so "7" becomes 7 to 7. It must not be blank, since
        // readLine would accept that as open and give 0. With a dash either side may be blank:
        // "-3" is 1 to 3.
        bool read = dash == std::string_view::npos
                        ? !trimBlanks(item).empty() && readLine(item, 0, range.first) &&
                              readLine(item, 0, range.last)
                        : readLine(item.substr(0, dash), all.first, range.first) &&
                              readLine(item.substr(dash + 1), all.last, range.last);
        if (!read) {
            malformed = "linerange=" + std::string(linerange) + ": '" + std::string(item) +
                        "' is no range of lines";
            ranges.clear();
            return ranges;
        }
        ranges.push_back(range);
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return ranges;
}

Parts keptParts(const Excerpts& cut, std::span<const LineRange> ranges) {
    Parts parts;
    std::int64_t at = 1; // the excerpt's first line in the text
    for (size_t i = 0; i < cut.spans.size(); ++i) {
        const Span& span = cut.spans[i];
        for (const LineRange& range : ranges) {
            std::int64_t first = std::max<std::int64_t>(range.first, 1);
            std::int64_t last = std::min(range.last, span.lines);
            if (first > last) {
                continue;
            }
            parts.spans.push_back({span.line + first - 1, last - first + 1, span.closed});
            parts.excerpt.push_back(i);
            parts.first.push_back(at + first - 1);
        }
        at += span.lines;
    }
    return parts;
}

} // namespace snipcut
