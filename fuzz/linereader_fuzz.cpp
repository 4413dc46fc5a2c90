// The line reader accounts for every input byte, whatever the read sizes.
//
// Input: a byte N, then N read sizes (one byte each, 0 meaning a failed read), then the bytes
// to read. The lines, each with its dropped line end, must give back the input up to where
// reading stopped.
#include "linereader.hpp"
#include "scripted_read.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace snipcut;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    size_t sizes = std::min<size_t>(data[0], size - 1);
    std::string input(reinterpret_cast<const char*>(data) + 1 + sizes, size - 1 - sizes);
    // Large inputs stretch the small ones so that long lines are reached.
    if (!input.empty() && input[0] == 'L') {
        input.insert(1, 70000, 'x');
    }
    testing_helpers::Script script;
    size_t at = 0;
    int failAt = -1;
    for (size_t i = 0; i < sizes && at < input.size(); ++i) {
        size_t n = data[1 + i];
        if (n == 0) {
            failAt = static_cast<int>(i);
            script.steps.push_back({"", EIO});
            break;
        }
        if (n == 255) {
            n = 65536;
        }
        script.steps.push_back({input.substr(at, n)});
        at += std::min(n, input.size() - at);
    }
    if (failAt < 0) {
        script.steps.push_back({input.substr(at)});
        at = input.size();
    }
    std::string delivered = input.substr(0, at); // what a reader can see before it stops

    testing_helpers::currentScript() = &script;
    LineReader reader;
    reader.readBytes = testing_helpers::scriptedRead;
    std::string rebuilt;
    size_t longest = 0;
    while (nextLine(reader)) {
        rebuilt += reader.line;
        longest = std::max(longest, reader.line.size());
        // Whatever the reader dropped after the line must be a line end.
        size_t next = rebuilt.size();
        if (delivered.compare(next, 2, "\r\n") == 0) {
            rebuilt += "\r\n";
        } else if (next < delivered.size() &&
                   (delivered[next] == '\n' || delivered[next] == '\r')) {
            rebuilt += delivered[next];
        }
    }
    int error = reader.error;
    if (error == tooLongError) {
        // The rest of the buffer comes once more, then nothing.
        if (!nextLine(reader) || reader.line.size() + 1 < maxLineRoom) {
            std::abort();
        }
        if (delivered.compare(rebuilt.size(), reader.line.size(), reader.line) != 0) {
            std::abort();
        }
    } else {
        if (rebuilt != delivered || (failAt >= 0 ? error != EIO : error != 0)) {
            std::abort();
        }
    }
    if (nextLine(reader) || nextLine(reader) || script.readAfterEnd || longest >= maxLineRoom) {
        std::abort();
    }
    testing_helpers::currentScript() = nullptr;
    return 0;
}
