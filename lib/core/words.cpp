/*
 * Splits a value into words in one pass over its bytes, with quotes and backslashes much as a
 * shell has them, then checks the finished list, so a caller gets either words or a reason.
 */
#include "words.hpp"

namespace snipcut {

namespace {

// What is wrong with the words of a whole value, or "".
std::string problemOf(const std::vector<std::string>& words, size_t atLeast) {
    // Comes before the count, so '' alone is reported as an empty source, not as one word.
    if (!words.empty() && words[0].empty()) {
        return "the source is empty";
    }
    // Each form says its own syntax: the directive line's takes settings after the words.
    if (atLeast != 0 ? words.size() < atLeast : words.size() != 3) {
        return std::string(atLeast != 0 ? "expected (snipcut SOURCE START END [SETTING...])"
                                        : "expected snipcut=\"SOURCE START END\"") +
               ", found " + std::to_string(words.size()) + (words.size() == 1 ? " word" : " words");
    }
    return "";
}

} // namespace

std::vector<std::string> excerptWords(std::string_view value, std::string& malformed,
                                      size_t atLeast) {
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    bool escaped = false;
    bool any = false;
    for (char c : value) {
        if (escaped) {
            word += c;
            escaped = false;
        } else if (c == '\\' && quote != '\'') {
            escaped = any = true;
        } else if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            // An opening quote already makes a word, so '' yields an empty one, which `word` alone
            // could not tell from a gap.
            any = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (any) {
                words.push_back(word);
                word.clear();
                any = false;
            }
        } else {
            word += c;
            any = true;
        }
    }
    if (quote != 0) {
        malformed = std::string("the quote ") + quote + " is never closed";
        return {};
    }
    if (escaped) {
        malformed = "a backslash ends it";
        return {};
    }
    if (any) {
        words.push_back(word);
    }
    // Success assigns "" here, clearing a reason left from an earlier call.
    malformed = problemOf(words, atLeast);
    return malformed.empty() ? words : std::vector<std::string>{};
}

} // namespace snipcut
