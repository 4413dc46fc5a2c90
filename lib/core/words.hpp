// The words that name an excerpt, as a Markdown attribute or directive writes them:
// snipcut="SOURCE START END".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// The words of `value`, split at white space that quotes ('...', "...") or a backslash do
/// not keep in a word; an empty list and the reason when it is malformed: other than three
/// words (or fewer than `atLeast` when that is given), or an empty source.
std::vector<std::string> excerptWords(std::string_view value, std::string& malformed,
                                      size_t atLeast = 0);

} // namespace snipcut
