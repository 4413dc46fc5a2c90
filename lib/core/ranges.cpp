/*
 * Turns range settings into the lines of each excerpt to show. The steps build on one another:
 * readRanges parses the settings, keptParts applies them to each excerpt, and partTexts and
 * rangesProblem work from its result. Lines are counted in three ways: within an excerpt for a
 * LineRange, in the source for a span's `line`, and in the joined text for `Parts::first`. Parts
 * come out in ascending text order, which lets the later functions walk them with one cursor.
 */
#include "ranges.hpp"

#include "text.hpp"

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
    // from_chars also stops early at "2x", reads a minus sign and reports overflow, so the error,
    // the end and the sign are all checked. On false, `line` may have been overwritten.
    return err == std::errc() && end == text.data() + text.size() && line >= 1;
}

} // namespace

std::vector<LineRange> readRanges(std::string_view firstline, std::string_view lastline,
                                  std::string_view linerange, std::string& malformed) {
    constexpr LineRange all;
    std::vector<LineRange> ranges;
    // A `linerange` that is not blank wins outright: firstline and lastline are then not even
    // checked.
    if (trimBlanks(linerange).empty()) {
        LineRange range;
        if (!readLine(firstline, all.first, range.first)) {
            malformed = "firstline=" + std::string(firstline) + " is not a line number";
        } else if (!readLine(lastline, all.last, range.last)) {
            malformed = "lastline=" + std::string(lastline) + " is not a line number";
        } else if (range.first > range.last) {
            malformed = "firstline=" + std::string(trimBlanks(firstline)) +
                        " comes after lastline=" + std::string(trimBlanks(lastline)) +
                        ": they keep no line";
        } else {
            ranges.push_back(range);
        }
        return ranges;
    }
    // `malformed` must come in empty, or no item is read. The ranges keep the order they were
    // written in and may overlap; keptParts sorts and joins them.
    for (std::string_view rest = linerange; malformed.empty();) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        size_t dash = item.find('-');
        LineRange range;
        // "5" is read twice, giving 5 to 5; "-4" gives 1 to 4, "3-" runs to the maximum, and a
        // lone "-" keeps everything. Without a dash an empty item has to be refused explicitly, as
        // in "1,,3" or after a trailing comma, because readLine would accept it as open.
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
        if (range.first > range.last) {
            malformed = "linerange=" + std::string(linerange) + ": '" + std::string(item) +
                        "' runs backwards";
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

std::string rangesText(std::string_view firstline, std::string_view lastline,
                       std::string_view linerange) {
    if (!trimBlanks(linerange).empty()) {
        return "linerange=" + std::string(linerange);
    }
    std::string text;
    if (!firstline.empty()) {
        text = "firstline=" + std::string(firstline);
    }
    if (!lastline.empty()) {
        text += (text.empty() ? "lastline=" : " lastline=") + std::string(lastline);
    }
    return text;
}

Parts keptParts(const Excerpts& cut, std::span<const LineRange> ranges) {
    // In the order of their first lines, so that each excerpt's parts come in its order.
    std::vector<LineRange> sorted(ranges.begin(), ranges.end());
    // Ranges with the same first line may land in either order: the longer one extends the shorter
    // or swallows it, with the same result.
    std::sort(sorted.begin(), sorted.end(),
              [](const LineRange& a, const LineRange& b) { return a.first < b.first; });
    Parts parts;
    std::int64_t at = 1; // the excerpt's first line in the text
    for (size_t i = 0; i < cut.spans.size(); ++i) {
        const Span& span = cut.spans[i];
        std::int64_t shown = 0; // the last line a part of this excerpt shows
        for (const LineRange& range : sorted) {
            // Starting after `shown` keeps overlapping ranges from repeating a line. For an
            // excerpt of 10 lines, 1-3 and 2-5 become 1-3 and 4-5, joined into one part of 5
            // lines; 8-9 then opens a second part.
            std::int64_t first = std::max<std::int64_t>(range.first, shown + 1);
            std::int64_t last = std::min(range.last, span.lines);
            // Drops a range that lies past the excerpt's end or wholly within lines already shown.
            if (first > last) {
                continue;
            }
            if (shown > 0 && first == shown + 1) {
                parts.spans.back().lines += last - first + 1;
            } else {
                parts.spans.push_back({span.line + first - 1, last - first + 1, span.closed});
                parts.excerpt.push_back(i);
                parts.first.push_back(at + first - 1);
            }
            shown = last;
        }
        // Advances by the whole excerpt, whatever was kept of it, since `cut.text` still holds all
        // its lines.
        at += span.lines;
    }
    return parts;
}

std::vector<std::string_view> partTexts(const Excerpts& cut, const Parts& parts) {
    std::vector<std::string_view> texts;
    texts.reserve(parts.spans.size());
    std::string_view rest = cut.text;
    std::int64_t line = 1; // of `rest` in the text
    for (size_t i = 0; i < parts.spans.size(); ++i) {
        rest.remove_prefix(linesLength(rest, parts.first[i] - line));
        size_t length = linesLength(rest, parts.spans[i].lines);
        texts.push_back(rest.substr(0, length));
        rest.remove_prefix(length);
        line = parts.first[i] + parts.spans[i].lines;
    }
    return texts;
}

std::string rangesProblem(const Excerpts& cut, const Parts& parts,
                          std::span<const LineRange> ranges, std::string_view given,
                          std::string_view source) {
    if (given.empty() || !cut.error.empty()) {
        return "";
    }
    std::int64_t longest = 0;
    for (const Span& span : cut.spans) {
        longest = std::max(longest, span.lines);
    }
    auto past = std::find_if(ranges.begin(), ranges.end(),
                             [longest](const LineRange& range) { return range.first > longest; });
    // Without excerpts `longest` is 0 and every range would seem to be past the end, hence the
    // second condition.
    if (past != ranges.end() && !cut.spans.empty()) {
        return std::string(given) + ": line " + std::to_string(past->first) +
               " is past the end of every excerpt, the longest of which has " +
               std::to_string(longest) + (longest == 1 ? " line" : " lines");
    }
    size_t part = 0;
    for (size_t i = 0; i < cut.spans.size(); ++i) {
        const Span& span = cut.spans[i];
        // `parts.excerpt` ascends, so excerpt i has a part exactly when the next unvisited entry
        // is i. With excerpts of 10 and 2 lines, the range 3-5 passes the check above but leaves
        // the second excerpt without a part, and that one is reported.
        bool kept = part < parts.excerpt.size() && parts.excerpt[part] == i;
        while (part < parts.excerpt.size() && parts.excerpt[part] == i) {
            ++part;
        }
        // An excerpt with no lines has nothing to keep, so it is no problem.
        if (!kept && span.lines > 0) {
            return std::string(given) + " keeps no line of the excerpt of " + std::string(source) +
                   " at its line " + std::to_string(span.line) + ", which shows " +
                   std::to_string(span.lines) + (span.lines == 1 ? " line" : " lines");
        }
    }
    return "";
}

} // namespace snipcut
