// What a cut takes beyond its three words, given as the engine's options wherever it runs (the
// program, the Typst plugin), and the run it makes of a cut.
#pragma once

#include "comments.hpp"
#include "excerpt.hpp"
#include "options.hpp"
#include "ranges.hpp"
#include "report.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// The cut's options as given.
struct CutGiven {
    std::optional<std::string> comment, tabSize, firstline, lastline, linerange;
    bool dedent = false, noMarkers = false, strict = false;
};

/// The cut's options as read.
struct CutSettings {
    std::optional<Comment> comment; // given, in place of the source language's
    Shape shape;
    std::vector<LineRange> ranges;
    bool strict = false;
};

constexpr size_t cutOptionCount = 8;

/// --comment, --dedent, --tab-size, --no-markers, --firstline, --lastline, --linerange and
/// --strict, setting `given`.
std::array<LongOption, cutOptionCount> cutOptionTable(CutGiven& given);

/// Reads `given` into `settings`; answers the usage error's message, or "".
std::string readCutSettings(const CutGiven& given, CutSettings& settings);

/// The run of `cut`, cut with `comments` out of `source` (as its messages name it) for the end
/// word `end`: an excerpt that runs to the end of the source is warned of, or fails the run
/// when `settings` are strict; then the excerpts are shaped and their parts kept.
Run finishRun(Excerpts cut, std::vector<Comment> comments, std::string_view source,
              std::string_view end, const CutSettings& settings);

} // namespace snipcut
