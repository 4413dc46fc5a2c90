// Reading a file whole.
#pragma once

#include "sys.hpp"

#include <string>

namespace snipcut {

/// Reads what follows in `fd` up to its end into `bytes`; answers 0 or the errno.
int readRest(int fd, std::string& bytes);

/// Reads the file at `path` into `bytes`; answers the call that failed ("open", "read" or
/// "close"), if one did.
FileError readWhole(const std::string& path, std::string& bytes);

} // namespace snipcut
