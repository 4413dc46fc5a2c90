// Replacing documents all together or not at all, so that no reader ever sees half of one.
#pragma once

#include "readfile.hpp"
#include "sys.hpp"

#include <string>
#include <string_view>

namespace snipcut {

/// A document's new bytes, written beside it and ready to take its place.
struct Replacement {
    std::string path;        // as named
    std::string target;      // the file itself: what a symbolic link points at
    std::string temporary;   // beside the target; empty when there is none
    unsigned long links = 1; // the target's names: the others keep the old bytes
};

/// Writes `bytes` into a new file beside `path` (beside the target of a symbolic link) with
/// the target's permission bits, owner and group, committed to storage. On failure nothing is
/// left beside it.
FileError prepareReplacement(const std::string& path, std::string_view bytes, Replacement& out);

/// Whether the target still holds `held`, the bytes it held when it was read; a failure to
/// read it is in `error`.
bool stillHolds(const Replacement& replacement, std::string_view held, FileError& error);

/// Renames the new file over its target.
FileError putInPlace(Replacement& replacement);

/// Commits the directory that holds the target, so that the rename outlives a crash.
FileError commitDirectory(const Replacement& replacement);

/// Removes the new file, when there is one.
void discard(Replacement& replacement);

} // namespace snipcut
