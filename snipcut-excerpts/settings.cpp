/*
 * Turns the texts given for the cut's options into settings, and an excerpt already cut into a
 * finished run. Parsing fills a CutGiven through the table, readCutSettings checks those texts
 * into a CutSettings, and finishRun applies that to the cut, so the three run in this order.
 * Problems travel as text, either returned or held in the run.
 */
#include "settings.hpp"

namespace snipcut {

// The rows hold addresses of fields of `given`, which must therefore outlive the table and the
// parsing that writes through it.
std::array<LongOption, cutOptionCount> cutOptionTable(CutGiven& given) {
    return {{
        {"--comment", "TEXT",
         "mark excerpts with this comment, LEAD or 'OPEN CLOSE', beside //, in\n"
         "place of the one that SOURCE's name gives",
         nullptr, &given.comment},
        {"--dedent", "", "remove the indentation that each excerpt's lines share", &given.dedent},
        {"--tab-size", "N", "the tab stops that --dedent expands tabs to (8)", nullptr,
         &given.tabSize},
        {"--no-markers", "", "leave out each excerpt's two // ... lines", &given.noMarkers},
        {"--firstline", "N", "show each excerpt from its Nth line on", nullptr, &given.firstline},
        {"--lastline", "N", "show each excerpt up to its Nth line", nullptr, &given.lastline},
        {"--linerange", "RANGES",
         "show the lines of each excerpt that RANGES name, such as 2-3,5,7- (in\n"
         "place of --firstline and --lastline)",
         nullptr, &given.linerange},
        {"--strict", "", "an excerpt whose end marker never comes is an error", &given.strict},
    }};
}

// Stops at the first problem, by which time `settings` may be partly filled: use it only after "".
std::string readCutSettings(const CutGiven& given, CutSettings& settings) {
    if (given.tabSize) {
        if (std::string problem = readTabSize(*given.tabSize, settings.shape.tabSize);
            !problem.empty()) {
            return "--tab-size takes " + problem;
        }
    }
    if (given.comment) {
        Comment comment;
        if (!readComment(*given.comment, comment)) {
            return "--comment takes LEAD or 'OPEN CLOSE', not '" + *given.comment + "'";
        }
        settings.comment = comment;
    }
    std::string malformed;
    // An option not given counts as an empty one here.
    settings.ranges = readRanges(given.firstline.value_or(""), given.lastline.value_or(""),
                                 given.linerange.value_or(""), malformed);
    if (!malformed.empty()) {
        return "--" + malformed;
    }
    settings.shape.dedent = given.dedent;
    settings.shape.markers = !given.noMarkers;
    settings.strict = given.strict;
    return "";
}

Run finishRun(Excerpts cut, std::vector<Comment> comments, std::string_view source,
              std::string_view end, const CutSettings& settings) {
    // `comments` must not be empty, since its last one is taken below.
    Run run{std::move(cut), {}, {}, std::move(comments)};
    // Named in the comment of the source's language, the last of those that mark.
    run.warning = missingEndMarker(run.cut, source, markerLine(run.comments.back(), end));
    // Strictness moves the message from warning to error, so it is never reported as both.
    if (settings.strict && !run.warning.empty()) {
        run.cut.error = std::move(run.warning);
        run.warning.clear();
    }
    // The ranges pick from the excerpts as shaped, so shaping comes first.
    run.cut = shaped(run.cut, settings.shape);
    run.parts = keptParts(run.cut, settings.ranges);
    return run;
}

} // namespace snipcut
