// Run directories: where snipcut-excerpts leaves a cut for a document build to typeset, and
// the tidy that removes the runs a build no longer uses.
#pragma once

#include "report.hpp"
#include "sys.hpp"

#include <string>
#include <vector>

namespace snipcut {

/// Writes code.snippet, code.lineno, the excerpts at their source lines `numbered` and the
/// index `excerpts` of `run` into `dir`, made with
/// its parents when missing. The index goes last and is removed first, so that a whole index
/// stands for a whole run. On failure, `path` names the file that failed.
FileError writeRun(const std::string& dir, const Run& run, std::string& path);

/// In `root`, removes each run directory (one that holds an index made by writeRun) whose name
/// is not in `keep`, nor begins with an entry of it that ends in "-": the files writeRun
/// makes, then the directory if nothing else is left in it. Follows no symbolic link, `root`
/// included. Answers what it could not do, as messages.
std::vector<std::string> tidyRuns(const std::string& root, const std::vector<std::string>& keep);

/// The names, a line each, in the file `root`.keep that a build writes for tidyRuns; none when
/// it is missing.
std::vector<std::string> keptRuns(const std::string& root);

} // namespace snipcut
