// Byte-string helpers for marker lines.
#pragma once

#include <string_view>

namespace snipcut {

/// `s` without leading and trailing Unicode white space. Bytes that are not well-formed UTF-8
/// count as characters that are no white space, so trimming stops at them.
std::string_view trimSpace(std::string_view s);

} // namespace snipcut
