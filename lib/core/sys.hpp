// The small POSIX layer: error texts, paths, opens, commits, the fatal report; and whole
// writes, from writeall.hpp.
#pragma once

#include "writeall.hpp"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace snipcut {

/// A failed system call on a named file; `err == 0` means it succeeded.
struct FileError {
    const char* op = "";
    std::string_view path;
    int err = 0;

    explicit operator bool() const { return err != 0; }
};

/// The reason text for an error number: the system's text with a lower-case first letter
/// (unless its first word is in capitals), or "errno N" for a number it has no text for.
std::string errorText(int err);

/// "op path: reason".
std::string describe(const FileError& error);

/// The directory of `path`, ending in "/", or "" for a name in the working directory.
std::string directoryPart(std::string_view path);

/// Commits a file's data to stable storage. A file that cannot be committed at all (a device,
/// a pipe) is no failure. Returns 0 or the errno.
int commit(int fd);

/// Opens like open(2), retrying when interrupted. Never answers 0, 1 or 2: when one of those
/// was closed at start, the file is moved above them, so that nothing written to standard
/// error can land in it. Answers the descriptor, or -1 with errno set.
int openFile(const char* path, int flags, mode_t mode = 0);

/// Makes a write to a pipe without a reader fail with EPIPE instead of ending the process.
void ignoreBrokenPipes();

/// Closes a file; returns 0 or the errno.
int closeFile(int fd);

/// Writes "YYYY/MM/DD HH:MM:SS message" in local time to standard error and ends the process
/// with status 1, leaving every file as it is.
[[noreturn]] void fatal(std::string_view message);

} // namespace snipcut
