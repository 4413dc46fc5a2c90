// Trimming written the plain way, decoding UTF-8 from scratch: the reference for the real one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace testing_helpers {

// A plain UTF-8 decoder: the character at s[i] and its length, or nothing when the bytes
// there are not one well-formed sequence.
inline std::optional<std::pair<std::uint32_t, size_t>> decode(const std::string& s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    // The lead byte alone fixes the length; 0 marks a continuation byte (0x80 to 0xbf) or one from
    // 0xf8 up, neither of which can start a character.
    size_t length = b(0) < 0x80   ? 1
                    : b(0) < 0xc0 ? 0
                    : b(0) < 0xe0 ? 2
                    : b(0) < 0xf0 ? 3
                    : b(0) < 0xf8 ? 4
                                  : 0;
    if (length == 0 || i + length > s.size()) {
        return std::nullopt;
    }
    // The shift strips the length marker from the lead byte: for length 3 the mask is 0x0f, so e2
    // 80 89 starts as 2 and ends as 0x2009.
    std::uint32_t c = length == 1 ? b(0) : b(0) & (0x7fu >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((b(k) & 0xc0) != 0x80) {
            return std::nullopt;
        }
        c = c << 6 | (b(k) & 0x3fu);
    }
    // Indexed by length, to refuse overlong forms: c0 80 decodes to 0, below 0x80.
    static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        return std::nullopt;
    }
    return std::pair{c, length};
}

inline bool isWhite(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

inline std::string referenceTrim(std::string s) {
    for (;;) {
        // Malformed bytes end the trimming just as a visible character does.
        auto c = s.empty() ? std::nullopt : decode(s, 0);
        if (!c || !isWhite(c->first)) {
            break;
        }
        s.erase(0, c->second);
    }
    for (bool trimmed = true; trimmed && !s.empty();) {
        trimmed = false;
        // Where the last character starts is unknown, so lengths are tried in turn, and one that
        // ends before the end of the string is refused. After c2 a0, length 1 meets a bare
        // continuation byte and length 2 removes U+00A0.
        for (size_t length = 1; length <= 4 && length <= s.size(); ++length) {
            auto c = decode(s, s.size() - length);
            if (c && c->second == length && isWhite(c->first)) {
                s.erase(s.size() - length);
                trimmed = true;
                break;
            }
        }
    }
    return s;
}

} // namespace testing_helpers
