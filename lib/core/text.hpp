// Byte-string helpers for marker lines, and for text shown where UTF-8 is wanted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace snipcut {

/// `s` without leading and trailing Unicode white space. Bytes that are not well-formed UTF-8
/// count as characters that are no white space, so trimming stops at them.
std::string_view trimSpace(std::string_view s);

/// The length of the first `lines` lines of `text`, each ended by a line feed.
size_t linesLength(std::string_view text, std::int64_t lines);

/// The length of the well-formed UTF-8 sequence (RFC 3629) that `bytes`, not empty, starts
/// with, or 0.
size_t utf8Length(std::string_view bytes);

/// The first line of `text`, counted from 1, that holds bytes that are no UTF-8; 0 for none.
std::int64_t firstLineNotUtf8(std::string_view text);

/// `text`, whose every byte is a character of Latin-1, or of windows-1252 when `cp1252`, in
/// UTF-8; a byte that windows-1252 leaves undefined becomes U+FFFD.
std::string utf8FromSingleBytes(std::string_view text, bool cp1252);

/// `text` with each byte that is no UTF-8 replaced by U+FFFD.
std::string replacedNotUtf8(std::string_view text);

} // namespace snipcut
