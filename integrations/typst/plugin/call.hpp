// What the Typst plugin's call does, apart from the protocol that carries it, so that it runs
// and is tested natively as well.
#pragma once

#include <string>
#include <string_view>

namespace snipcut {

/// A call's answer: its result, or its error message when it failed.
struct CallAnswer {
    std::string text;
    bool failed = false;
};

/// The excerpts of `source` between the marker lines of `start` and `end`, as snipcut-excerpts
/// prints them in JSON. `options` are that program's options for a cut, one a line
/// ("--dedent", "--tab-size=4", "--comment=#"), and two of the call's own: --name NAME, the
/// source's name (its comments, and what messages call it), and --language LANGUAGE, the
/// comments of that language, which --comment overrides and which override the name's. A
/// source without an excerpt is an error.
CallAnswer excerptsCall(std::string_view source, std::string_view start, std::string_view end,
                        std::string_view options);

/// What the info string of a fenced block names, in JSON (snipcut::fenceJson):
/// its three words, its attributes that are settings and the rest; "null" when it names
/// nothing, an error when its snipcut attribute is malformed.
CallAnswer fenceCall(std::string_view info);

} // namespace snipcut
