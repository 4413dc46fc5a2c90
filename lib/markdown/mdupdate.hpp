// Brings the excerpt blocks of a Markdown document up to date: fenced code blocks whose info
// string holds snipcut="SOURCE START END".
#pragma once

#include "excerpt.hpp"
#include "udiff.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// A block whose content is not the excerpt it names.
struct StaleBlock {
    int line;           // of its opening fence
    std::uint32_t what; // in `Updated::named`
};

/// A block that cannot be brought up to date.
struct BlockError {
    int line;
    std::string message;
};

struct Updated {
    bool rewritten = false; // some block was stale, and every one could be brought up to date
    std::string text;       // then, the document with every block current; else nothing
    std::vector<StaleBlock> stale;
    // What stale blocks name, "the excerpt of SOURCE between // START and // END", once each.
    std::vector<std::string> named;
    std::vector<BlockError> errors;
    std::vector<BlockError> warnings; // an excerpt whose end marker never comes
    std::vector<Region> regions;      // the lines that changed, for a diff of the whole document
};

/// Updates `doc`, whose relative sources are found from `dir` (the document's directory),
/// each source cut once however many blocks name it.
Updated updateDocument(std::string_view doc, const std::string& dir, bool strict = false);

} // namespace snipcut
