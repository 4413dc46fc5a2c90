// A cut's settings as the engine's options give them, wherever it runs (the program, the Typst
// plugin, snipcut-md), and the run it makes of a cut.
#pragma once

#include "comments.hpp"
#include "excerpt.hpp"
#include "options.hpp"
#include "settings.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// A cut as the engine reports it: the excerpts, shaped; the parts of them that a listing
/// shows; the warnings (an excerpt that runs to the end of the source, bytes that are no
/// UTF-8); and whether the host numbers the lines.
struct Run {
    Excerpts cut;
    Parts parts;
    std::vector<std::string> warnings;
    std::vector<Comment> comments = {{"//", ""}}; // whose marker lines marked
    bool numbers = true;
    std::vector<std::string> taken;  // the names of the offers that are settings
    std::optional<std::string> rest; // of a fence's info string that named it, the host's own
};

/// The cut's options as given: the older spellings of settings, then each --set in order.
struct CutGiven {
    std::optional<std::string> comment, tabSize, firstline, lastline, linerange;
    bool dedent = false, noMarkers = false, strict = false;
    std::vector<std::string> set;     // NAME=VALUE, or NAME alone
    std::vector<std::string> offered; // the same, where a NAME that is no setting is another's
    bool excerptNeeded = false;
};

/// The cut's options as read.
struct CutOptions {
    CutSettings settings;
    bool excerptNeeded = false;     // a cut without an excerpt fails
    std::vector<std::string> taken; // the names of the offers that are settings
};

constexpr size_t cutOptionCount = 11;

/// --set, --offer, --require-excerpt, and the older --comment, --dedent, --tab-size, --no-markers,
/// --firstline, --lastline, --linerange and --strict, setting `given`.
std::array<LongOption, cutOptionCount> cutOptionTable(CutGiven& given);

/// The table of settings as a help text: a setting a line or more, its text from `column` on.
std::string settingsHelp(size_t column);

/// Reads `given` into `options`; answers the message of a bad setting, or "".
std::string readCutOptions(const CutGiven& given, CutOptions& options);

/// The run of `cut`, cut with `comments` out of `source` (as its messages name it) for the
/// words `start` and `end`: a cut without an excerpt fails when `options` need one; an
/// excerpt that runs to the end of the source is warned of, or fails the run when strict;
/// then the excerpts are shaped and their parts kept, and ranges that keep too little fail
/// it; an excerpt left without a line, and text that is no UTF-8, are warned of.
Run finishRun(Excerpts cut, std::vector<Comment> comments, std::string_view source,
              std::string_view start, std::string_view end, const CutOptions& options);

} // namespace snipcut
