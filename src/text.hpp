// Byte-string helpers for marker lines.
#pragma once

#include <string>
#include <string_view>

namespace snipcut {

/// `s` without leading and trailing Unicode white space. Bytes that are not well-formed UTF-8
/// count as characters that are no white space, so trimming stops at them.
std::string_view trimSpace(std::string_view s);

/// `s` with every occurrence of `from` (found left to right, without overlap) replaced by `to`,
/// into `out`. `from` must not be empty.
void replaceAll(std::string_view s, std::string_view from, std::string_view to, std::string& out);

} // namespace snipcut
