// Runs asked for over a FIFO, so that a document's many cuts start one process, not one each.
#pragma once

#include <string>
#include <vector>

namespace snipcut {

/// Runs one request: the words of a command line, and the directory that the FIFO is in ("" or
/// ending in "/"), which a relative directory of the request is taken from.
using Answer = void (*)(const std::vector<std::string>& words, const std::string& directory);

/// Makes the FIFO `path` (in place of a FIFO or a file left there, never of a directory), says
/// "snipcut-excerpts serve 1" on standard output, and serves what is written to it: requests
/// of a word a line, each ended by an empty line. `answer` runs a request, and the line
/// "snipcut-excerpts ready" follows; the request "hello" is answered with that line alone, and
/// "quit" ends the serving. So does the end of the process that started this one, and a first
/// request that does not come within `firstWaitMs`: the client then writes somewhere else.
/// Removes the FIFO; answers 0, or 1 with the reason on standard error. An interrupt is
/// ignored; a hangup or a termination ends the process once the FIFO is gone.
int serveRequests(const std::string& path, Answer answer, int firstWaitMs);

} // namespace snipcut
