// Reading a document whole, and replacing it so that no reader ever sees half of it.
#pragma once

#include "sys.hpp"

#include <string>
#include <string_view>

namespace snipcut {

/// Reads what follows in `fd` up to its end into `bytes`; answers 0 or the errno.
int readRest(int fd, std::string& bytes);

/// Reads the file at `path` into `bytes`; answers 0 or the errno.
int readWhole(const std::string& path, std::string& bytes);

/// Replaces the file at `path` with `bytes`: a temporary file beside it (beside the target of
/// a symbolic link) with its permission bits, committed, then renamed over it. On failure the
/// file is as it was and the temporary file is gone.
FileError replaceFile(const std::string& path, std::string_view bytes);

} // namespace snipcut
