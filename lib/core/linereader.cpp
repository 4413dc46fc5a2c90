#include "linereader.hpp"

#include "scan.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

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
// doubles the room in use only when a line fills it. The whole allocation is made at once,
// but pages that no line reaches are never touched, so they cost no memory.
bool makeRoom(LineReader& reader) {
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
    if (reader.buffer == nullptr) {
        reader.buffer.reset(new char[maxLineRoom]); // left uninitialised: only read bytes are used
    }
    reader.capacity = reader.capacity == 0 ? initialCapacity : reader.capacity * 2;
    return true;
}

void stop(LineReader& reader, int error) {
    reader.stopped = true;
    reader.error = error;
}

// Reads more input after `end`, or stops the reader at the end of input or a failed read.
// Answers false only when the line in the buffer is too long.
bool fill(LineReader& reader) {
    if (!makeRoom(reader)) {
        stop(reader, tooLongError);
        return false;
    }
    if (reader.fromMemory) {
        size_t n = std::min(reader.memory.size(), reader.capacity - reader.end);
        std::copy_n(reader.memory.data(), n, reader.buffer.get() + reader.end);
        reader.memory.remove_prefix(n);
        reader.end += n;
        if (n == 0) {
            stop(reader, 0);
        }
        return true;
    }
    for (;;) {
        ssize_t n = reader.readBytes(reader.fd, reader.buffer.get() + reader.end,
                                     reader.capacity - reader.end);
        if (n > 0) {
            reader.end += static_cast<size_t>(n);
            return true;
        }
        if (n == 0 || errno != EINTR) {
            stop(reader, n == 0 ? 0 : errno);
            return true; // what is left in the buffer is still to be delivered
        }
    }
}

// Delivers the line that starts at `from` and ends at the line feed `feed`, or at the end
// of the buffered bytes when `feed` is null.
bool deliver(LineReader& reader, const char* from, const char* feed) {
    const char* data = reader.buffer.get();
    const char* end = feed != nullptr ? feed : data + reader.end;
    reader.line = dropCarriageReturn(from, static_cast<size_t>(end - from));
    reader.start = static_cast<size_t>(end - data) + (feed != nullptr ? 1 : 0);
    return true;
}

} // namespace

bool nextLine(LineReader& reader) {
    for (;;) {
        const char* data = reader.buffer.get() + reader.start;
        size_t available = reader.end - reader.start;
        if (available > 0) {
            if (const auto* feed = static_cast<const char*>(std::memchr(data, '\n', available))) {
                return deliver(reader, data, feed);
            }
            if (reader.stopped) {
                // The unterminated rest, or after a too-long error the line's first bytes.
                return deliver(reader, data, nullptr);
            }
        }
        if (reader.stopped) {
            reader.start = reader.end = 0;
            return false;
        }
        if (!fill(reader)) {
            return false;
        }
    }
}

bool nextLineContaining(LineReader& reader, std::string_view needle, std::int64_t& passed) {
    // No line holds a line feed, nor more than the buffer.
    const bool possible =
        needle.find('\n') == std::string_view::npos && needle.size() <= maxLineRoom;
    for (;;) {
        const char* data = reader.buffer.get() + reader.start;
        std::string_view pending(data, reader.end - reader.start);
        const char* hit = possible ? findBytes(pending, needle) : nullptr;
        if (hit != nullptr) {
            std::string_view before(data, static_cast<size_t>(hit - data));
            const char* lastFeed = lastLineFeed(before);
            const char* lineStart = lastFeed != nullptr ? lastFeed + 1 : data;
            passed += static_cast<std::int64_t>(countLineFeeds(before));
            reader.start = static_cast<size_t>(lineStart - reader.buffer.get());
            const auto* feed = static_cast<const char*>(
                std::memchr(hit, '\n', static_cast<size_t>(data + pending.size() - hit)));
            if (feed != nullptr || reader.stopped) {
                return deliver(reader, lineStart, feed);
            }
        } else {
            // Every complete line is passed over; an unterminated rest waits for more input,
            // unless there is none, when it is the last line and is passed over too.
            const char* lastFeed = lastLineFeed(pending);
            size_t complete = lastFeed != nullptr ? static_cast<size_t>(lastFeed - data) + 1 : 0;
            passed += static_cast<std::int64_t>(countLineFeeds(pending.substr(0, complete)));
            reader.start += complete;
            if (reader.stopped && reader.start < reader.end) {
                ++passed;
                reader.start = reader.end;
            }
        }
        if (reader.stopped) {
            reader.start = reader.end = 0;
            return false;
        }
        if (!fill(reader)) {
            return false;
        }
    }
}

} // namespace snipcut
