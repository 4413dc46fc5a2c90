// Runs asked for through a file, so that a document's many cuts start one process, not one each.
#pragma once

#include <string>
#include <vector>

namespace snipcut {

/// Runs one request: the words of a command line, and the directory that the request file is
/// in ("" or ending in "/"), which a relative directory of the request is taken from.
using RequestHandler = void (*)(const std::vector<std::string>& words,
                                const std::string& directory);

/// Serves the requests that a client writes, one at a time, to a plain file:
///
///     snipcut-excerpts request K
///     N
///     N lines, a word each
///     end K
///
/// The client writes its first request, a greeting of no words numbered `greeting`, to `path`
/// before it starts this process. The server takes that file under a name of its own (`path`
/// with the process number before its extension) and says "snipcut-excerpts serve 2", that
/// name without its directory, and "snipcut-excerpts ready" with the greeting's number, a line
/// each, on standard output; the client writes every later request to the file of that name.
/// Each request, told by a number other than the last one's, is answered once: `handle` runs
/// its words, and "snipcut-excerpts ready K" follows; one whose words did not all come as
/// counted is answered with a message instead; "quit" ends the serving. So does the end of the
/// client (its end of standard output closed, or its process gone), and the file being removed
/// or replaced, since the client would then write where nobody reads. Removes the file while
/// it is still the one it served. Answers 0, or 1 with the reason on standard error, such as
/// a `path` that is missing or holds another greeting: the client writes its files elsewhere,
/// or another build wrote over its greeting. An interrupt is ignored; a hangup or a
/// termination removes the file, then ends the process as the signal does.
int serveRequests(const std::string& path, const std::string& greeting, RequestHandler handle);

/// Runs the requests that standard input holds, one after the other, as serveRequests runs
/// those of its file, each followed by "snipcut-excerpts ready K"; relative directories are
/// the working directory's. Answers 0, or 1 when a request is cut short or the answers cannot
/// be written.
int serveBatch(RequestHandler handle);

/// Removes the files that servers given `path` served and left behind when they were killed:
/// those named as a server names them whose process is gone.
void removeAbandoned(const std::string& path);

} // namespace snipcut
