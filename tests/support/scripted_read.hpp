// A byte source for the line reader whose every read is planned: sizes, failures, the end.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_helpers {

/// One planned read: up to `bytes.size()` bytes (what does not fit waits for the next read),
/// or, with `error` set, a failed read.
struct Step {
    std::string bytes;
    int error = 0;
};

struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    size_t offset = 0;  // into steps[next].bytes
    bool ended = false; // the end of input was reported
    bool readAfterEnd = false;
};

/// The script that `scriptedRead` plays; the line reader's hook has no context of its own.
inline Script*& currentScript() {
    static Script* script = nullptr;
    return script;
}

inline ssize_t scriptedRead(int, void* into, size_t size) {
    Script& s = *currentScript();
    if (s.ended) {
        s.readAfterEnd = true;
    }
    while (s.next < s.steps.size()) {
        Step& step = s.steps[s.next];
        if (step.error != 0) {
            ++s.next;
            errno = step.error;
            return -1;
        }
        size_t left = step.bytes.size() - s.offset;
        if (left == 0) {
            ++s.next;
            s.offset = 0;
            continue;
        }
        size_t n = left < size ? left : size;
        std::memcpy(into, step.bytes.data() + s.offset, n);
        s.offset += n;
        return static_cast<ssize_t>(n);
    }
    s.ended = true;
    return 0;
}

} // namespace testing_helpers
