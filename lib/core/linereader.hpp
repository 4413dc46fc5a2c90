// Reads a file as a sequence of lines, in a buffer bounded by the longest line it accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace snipcut {

/// Room for one line together with its line end.
constexpr size_t maxLineRoom = 65536;

/// `LineReader::error` after a line did not fit in `maxLineRoom` bytes.
constexpr int tooLongError = -1;

/// The message for `tooLongError`.
constexpr std::string_view tooLongMessage = "snipcut: token too long";

/// Lines end at a line feed; one carriage return before it (or at the very end of an
/// unterminated last line) is dropped as well. Bytes after the last line feed form one more line.
struct LineReader {
    int fd = -1;
    // With `fromMemory`, `memory` is read instead of `fd`, through the same buffer.
    bool fromMemory = false;
    std::string_view memory;
    // How bytes arrive: read(2), unless a test or fuzzer feeds its own.
    ssize_t (*readBytes)(int fd, void* into, size_t size) = ::read;
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;   // the room in use: 4,096 bytes, doubled while a line needs more
    size_t start = 0;      // first byte not yet delivered
    size_t end = 0;        // one past the last byte read
    bool stopped = false;  // the input ended, or reading failed
    int error = 0;         // after stopping: 0 at the end of input, an errno, or tooLongError
    std::string_view line; // the current line, valid until the next call of nextLine
};

/// Advances to the next line. Answers false when no line is left: the input ended or reading
/// failed, as `error` tells. After a too-long line, one further call answers true with the
/// line's first `maxLineRoom` bytes; every call after that answers false.
bool nextLine(LineReader& reader);

/// Advances like nextLine to the next line that contains `needle`, adding the lines passed over
/// to `passed`; lines that cannot contain it are skipped in bulk. It may also stop at a line
/// whose dropped carriage return would complete the needle, so callers still check the line.
bool nextLineContaining(LineReader& reader, std::string_view needle, std::int64_t& passed);

} // namespace snipcut
