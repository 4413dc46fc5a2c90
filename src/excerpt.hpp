// The excerpts of a source, cut by the same code as snipcut, into memory.
#pragma once

#include <string>
#include <string_view>

namespace snipcut {

/// What snipcut would write to code.snippet for `source` and the two words, or the message of
/// its failure ("open PATH: REASON", "read PATH: REASON", the too-long message).
struct Excerpt {
    std::string text;
    std::string error;
};

/// Two anonymous files that cuts write into (extractSnippets writes to files), opened once
/// for any number of cuts.
struct CutFiles {
    int code = -1;
    int lineno = -1;
};

/// Opens the two files; answers 0 or the errno.
int openCutFiles(CutFiles& files);

/// Cuts the excerpts bracketed by "// START" and "// END" out of the file at `source`.
Excerpt cutExcerpt(CutFiles files, const std::string& source, std::string_view start,
                   std::string_view end);

} // namespace snipcut
