// The Markdown files that snipcut-md's arguments name: files as given, directories for the
// *.md and *.markdown files under them.
#pragma once

#include <string>
#include <vector>

namespace snipcut {

/// The files to work on, each once however often it is named (the same file by two paths
/// too): a file as it is given, and under a directory every regular *.md and *.markdown file
/// (in any case: *.MD too), but not in .git, nor in a git submodule; inside a git work tree,
/// not what git ignores. `problems` gets what could not be read, as messages; `skipped`, the
/// links to nothing that a directory holds.
std::vector<std::string> markdownFiles(const std::vector<std::string>& args,
                                       std::vector<std::string>& problems,
                                       std::vector<std::string>& skipped);

/// `file` as a diff names it for patch -p1 and git apply run in the working directory:
/// relative to it, without "." and ".." parts; empty for a file outside it.
std::string nameFromHere(const std::string& file);

} // namespace snipcut
