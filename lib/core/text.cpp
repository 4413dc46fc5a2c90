#include "text.hpp"

namespace snipcut {

namespace {

unsigned char byteAt(std::string_view s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

bool isAsciiSpace(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0d);
}

// Whether the two or three bytes at `s[i]` encode one of the white-space characters beyond
// ASCII: U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
// Any other sequence, malformed ones included, is no white space.
bool isWideSpace(std::string_view s, size_t i, size_t length) {
    unsigned char b0 = byteAt(s, i);
    unsigned char b1 = byteAt(s, i + 1);
    if (length == 2) {
        return b0 == 0xc2 && (b1 == 0x85 || b1 == 0xa0);
    }
    unsigned char b2 = byteAt(s, i + 2);
    switch (b0) {
    case 0xe1:
        return b1 == 0x9a && b2 == 0x80;
    case 0xe2:
        return (b1 == 0x80 &&
                ((b2 >= 0x80 && b2 <= 0x8a) || b2 == 0xa8 || b2 == 0xa9 || b2 == 0xaf)) ||
               (b1 == 0x81 && b2 == 0x9f);
    case 0xe3:
        return b1 == 0x80 && b2 == 0x80;
    default:
        return false;
    }
}

// The byte length of the white-space character that `s` starts with, or 0.
size_t leadingSpace(std::string_view s) {
    if (byteAt(s, 0) < 0x80) {
        return isAsciiSpace(byteAt(s, 0)) ? 1 : 0;
    }
    for (size_t length = 2; length <= 3 && length <= s.size(); ++length) {
        if (isWideSpace(s, 0, length)) {
            return length;
        }
    }
    return 0;
}

// The byte length of the white-space character that `s` ends with, or 0. A well-formed
// sequence is decoded alike from either end, so matching the suffix is enough.
size_t trailingSpace(std::string_view s) {
    if (byteAt(s, s.size() - 1) < 0x80) {
        return isAsciiSpace(byteAt(s, s.size() - 1)) ? 1 : 0;
    }
    for (size_t length = 2; length <= 3 && length <= s.size(); ++length) {
        if (isWideSpace(s, s.size() - length, length)) {
            return length;
        }
    }
    return 0;
}

} // namespace

std::string_view trimSpace(std::string_view s) {
    while (!s.empty()) {
        size_t length = leadingSpace(s);
        if (length == 0) {
            break;
        }
        s.remove_prefix(length);
    }
    while (!s.empty()) {
        size_t length = trailingSpace(s);
        if (length == 0) {
            break;
        }
        s.remove_suffix(length);
    }
    return s;
}

} // namespace snipcut
