// Reading a document whole, and replacing it so that no reader ever sees half of it.
#pragma once

#include "readfile.hpp"
#include "sys.hpp"

#include <string>
#include <string_view>

namespace snipcut {

/// Replaces the file at `path` with `bytes`: a temporary file beside it (beside the target of
/// a symbolic link) with its permission bits, committed, then renamed over it. On failure the
/// file is as it was and the temporary file is gone.
FileError replaceFile(const std::string& path, std::string_view bytes);

} // namespace snipcut
