/*
 * Parses one request from text that may still be growing. The count line says how many lines to
 * take as words, and the closing line must repeat the request's number. When the two disagree, the
 * reader skips ahead to the closing line, so that the caller can still answer by number and go on
 * behind it.
 */
#include "request.hpp"

#include <charconv>

namespace snipcut {

namespace {

constexpr std::string_view requestHead = "snipcut-excerpts request ";

// The next line of `text` from `at`, without its line feed; false at the end or on a line not
// yet ended.
bool nextLine(std::string_view text, size_t& at, std::string_view& line) {
    size_t feed = text.find('\n', at);
    if (feed == std::string_view::npos) {
        return false;
    }
    line = text.substr(at, feed - at);
    at = feed + 1;
    return true;
}

} // namespace

Request readRequest(std::string_view text, size_t& at) {
    Request request;
    std::string_view line;
    if (!nextLine(text, at, line) || !line.starts_with(requestHead)) {
        return request;
    }
    request.number = line.substr(requestHead.size());
    const std::string last = "end " + request.number;
    if (nextLine(text, at, line)) {
        size_t count = 0;
        auto [end, err] = std::from_chars(line.data(), line.data() + line.size(), count);
        // The number must fill the line: "3x" or an empty line is no count and leads to the skip
        // below.
        if (err == std::errc() && end == line.data() + line.size()) {
            while (request.words.size() < count && nextLine(text, at, line)) {
                request.words.emplace_back(line);
            }
            if (request.words.size() < count || !nextLine(text, at, line)) {
                return request; // not all written yet
            }
            if (line == last) {
                request.complete = request.whole = true;
                return request;
            }
        }
    }
    // With count 1 and the lines "a", "b", "end 7", the word is "a" and "b" stands where the end
    // should; the skip then finds "end 7", leaving the request complete but not whole.
    while (line != last && nextLine(text, at, line)) {
    }
    request.complete = line == last;
    return request;
}

Request readRequest(std::string_view text) {
    size_t at = 0;
    return readRequest(text, at);
}

} // namespace snipcut
