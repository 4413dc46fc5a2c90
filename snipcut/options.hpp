// Command-line options: a table of string options, parsed in place, and its help listing.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace snipcut {

/// One string option: its name without the dash, its help text, and where its value goes.
struct Option {
    std::string_view name;
    std::string_view help;
    std::string_view* value;
};

enum class ParseOutcome { parsed, help, error };

struct ParseResult {
    ParseOutcome outcome;
    std::string error; // the error line, without its line feed, when outcome is error
};

/// Parses `args` (the arguments after the program path) into the table's values. Parsing
/// stops at the first argument that is no option, or after "--"; the rest is ignored.
ParseResult parseOptions(std::span<const char* const> args, std::span<const Option> table);

/// "Usage of PROGRAM:" and two lines per option, sorted by name.
std::string usage(std::string_view program, std::span<const Option> table);

} // namespace snipcut
