// Fast byte scanning over a buffer: substring search and line-feed counting.
#pragma once

#include <cstddef>
#include <string_view>

namespace snipcut {

/// The first occurrence of `needle` in `haystack`, or null. Linear time whatever the input.
const char* findBytes(std::string_view haystack, std::string_view needle);

/// How many line feeds `bytes` holds.
std::size_t countLineFeeds(std::string_view bytes);

/// The same count without the wider vector units that countLineFeeds takes where the processor
/// has them: the path of every other processor, callable on any.
std::size_t countLineFeedsBaseline(std::string_view bytes);

/// The last line feed in `bytes`, or null.
const char* lastLineFeed(std::string_view bytes);

} // namespace snipcut
