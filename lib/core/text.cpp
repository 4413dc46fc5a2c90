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

size_t linesLength(std::string_view text, std::int64_t lines) {
    size_t length = 0;
    for (std::int64_t line = 0; line < lines; ++line) {
        length = text.find('\n', length) + 1;
    }
    return length;
}

size_t utf8Length(std::string_view bytes) {
    unsigned char lead = byteAt(bytes, 0);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || length > bytes.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byteAt(bytes, i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    unsigned char second = length > 1 ? byteAt(bytes, 1) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

std::int64_t firstLineNotUtf8(std::string_view text) {
    std::int64_t line = 1;
    for (size_t at = 0; at < text.size();) {
        if (byteAt(text, at) < 0x80) {
            line += text[at] == '\n' ? 1 : 0;
            ++at;
            continue;
        }
        size_t length = utf8Length(text.substr(at));
        if (length == 0) {
            return line;
        }
        at += length;
    }
    return 0;
}

namespace {

// What windows-1252 makes of the bytes 0x80 to 0x9F, where Latin-1 has its C1 controls; 0 for
// the five it leaves undefined.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string utf8FromSingleBytes(std::string_view text, bool cp1252) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char byte : text) {
        auto c = static_cast<unsigned char>(byte);
        char32_t code = c;
        if (cp1252 && c >= 0x80 && c < 0xA0) {
            code = cp1252High[c - 0x80] != 0 ? cp1252High[c - 0x80] : 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

std::string replacedNotUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        size_t length = byteAt(text, 0) < 0x80 ? 1 : utf8Length(text);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            length = 1;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

} // namespace snipcut
