// Whole writes: what the cut needs of the system to write a file, apart from the rest of it.
#pragma once

#include <initializer_list>
#include <string_view>

namespace snipcut {

/// Writes `bytes` in one call where the system takes them all, continuing a partial write
/// with what is left. Returns 0 or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes);

/// Writes the parts, at most four, gathered into one call where the system takes them all.
int writeAll(int fd, std::initializer_list<std::string_view> parts);

} // namespace snipcut
