/*
 * Hands out the lines of a file descriptor one by one as views into a single growing buffer, in
 * which `start` and `end` bound the bytes read but not yet handed out. nextLine looks for a line
 * feed among them and, finding none, makes room and reads more until a line is whole or the input
 * stops. A line stays valid only until the next call, which may move or replace the buffer.
 */
#include "linereader.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace snipcut {

namespace {

constexpr size_t initialCapacity = 4096;

std::string_view dropCarriageReturn(const char* data, size_t length) {
    if (length > 0 && data[length - 1] == '\r') {
        --length;
    }
    return {data, length};
}

// Makes room after `end`: moves the unread bytes to the front when that frees enough, and
// doubles the buffer only when a line fills it. Answers false when the line cannot fit.
bool makeRoom(LineReader& reader) {
    // With capacity 4096, start 1000 and end 4096, the 3096 unread bytes move down and 1000 become
    // free; with start 0 nothing can move, and the buffer doubles to 8192.
    if (reader.start > 0 && (reader.end == reader.capacity || reader.start > reader.capacity / 2)) {
        std::memmove(reader.buffer.get(), reader.buffer.get() + reader.start,
                     reader.end - reader.start);
        reader.end -= reader.start;
        reader.start = 0;
    }
    if (reader.end < reader.capacity) {
        return true;
    }
    if (reader.capacity >= maxLineRoom) {
        return false;
    }
    size_t capacity = reader.capacity == 0 ? initialCapacity : reader.capacity * 2;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (reader.end > reader.start) {
        std::memcpy(buffer.get(), reader.buffer.get() + reader.start, reader.end - reader.start);
    }
    reader.buffer = std::move(buffer);
    reader.capacity = capacity;
    reader.end -= reader.start;
    reader.start = 0;
    return true;
}

void stop(LineReader& reader, int error) {
    reader.stopped = true;
    reader.error = error;
}

} // namespace

bool nextLine(LineReader& reader) {
    for (;;) {
        const char* data = reader.buffer.get() + reader.start;
        size_t available = reader.end - reader.start;
        if (available > 0) {
            if (const auto* feed = static_cast<const char*>(std::memchr(data, '\n', available))) {
                auto length = static_cast<size_t>(feed - data);
                reader.line = dropCarriageReturn(data, length);
                reader.start += length + 1;
                return true;
            }
            if (reader.stopped) {
                // The unterminated rest, or after a too-long error the line's first bytes.
                reader.line = dropCarriageReturn(data, available);
                reader.start = reader.end;
                return true;
            }
        }
        if (reader.stopped) {
            reader.start = reader.end = 0;
            return false;
        }
        if (!makeRoom(reader)) {
            // The bytes stay buffered, so one more call hands them out as a line before the reader
            // runs dry.
            stop(reader, tooLongError);
            return false;
        }
        // makeRoom has left at least one byte free, so a count of 0 means the end of the input.
        // After EINTR nothing has changed and the loop reads again.
        ssize_t n = read(reader.fd, reader.buffer.get() + reader.end, reader.capacity - reader.end);
        if (n > 0) {
            reader.end += static_cast<size_t>(n);
        } else if (n == 0) {
            stop(reader, 0);
        } else if (errno != EINTR) {
            stop(reader, errno);
        }
    }
}

} // namespace snipcut
