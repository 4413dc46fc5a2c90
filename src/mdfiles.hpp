// The Markdown files that snipcut-md's arguments name: files as given, directories for the
// *.md and *.markdown files under them.
#pragma once

#include <string>
#include <vector>

namespace snipcut {

/// The files to work on, each once however often it is named (the same file by two paths
/// too): a file as it is given, and under a directory every *.md and *.markdown file, but
/// not in .git; inside a git work tree, not what git ignores. `problems` gets what could not
/// be read, as messages.
std::vector<std::string> markdownFiles(const std::vector<std::string>& args,
                                       std::vector<std::string>& problems);

} // namespace snipcut
