// A unified diff of two short texts, such as the old and new content of a block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// The hunk that turns `before` into `after`, lines numbered from `firstLine` in both: an "@@"
/// line, then each line with " ", "-" or "+" before it and a line feed after it.
std::string unifiedHunk(const std::vector<std::string_view>& before,
                        const std::vector<std::string_view>& after, int firstLine);

} // namespace snipcut
