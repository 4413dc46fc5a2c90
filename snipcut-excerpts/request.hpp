// The requests that a client of snipcut-excerpts writes, each the words of one run:
//
//     snipcut-excerpts request K
//     N
//     N lines, a word each
//     end K
//
// read from what has been written so far, which may end part of the way into one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// A request as far as it came.
struct Request {
    bool complete = false; // its line "end K" came
    bool whole = false;    // every word came as counted
    std::string number;
    std::vector<std::string> words;
};

/// Reads the request that starts at `at` in `text`, and moves `at` past it. A request is
/// whole when its words came as counted, and its line "end K" after them; one whose words did
/// not (a word with a line end of its own) is complete all the same once its "end K" came.
Request readRequest(std::string_view text, size_t& at);

/// The request that `text` starts with.
Request readRequest(std::string_view text);

} // namespace snipcut
