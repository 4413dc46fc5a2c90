// Command-line options as tables: snipcut's single-dash string options, and the long options
// (--name, --name VALUE, --name=VALUE) of the other programs; each parsed in place, and each
// table its help listing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

/// One long option: its name with its dashes, the name of its value in the help (none for a
/// switch), its help text (lines apart by '\n'), and the flag or the value it sets, or the
/// values it adds to when it may come again.
struct LongOption {
    std::string_view name;
    std::string_view valueName;
    std::string_view help;
    bool* flag = nullptr;
    std::optional<std::string>* value = nullptr;
    std::vector<std::string>* values = nullptr;
};

struct LongParse {
    std::vector<std::string> words; // the arguments that are no options, in their order
    std::string error;              // the usage error, without its line feed; empty when parsed
};

/// Parses `args` (the arguments after the program path) into the table's flags and values.
/// Options and words may come in any order, up to "--", after which all are words; "-" is a
/// word; "-h" stands for "--help" where the table has it.
LongParse parseLongOptions(std::span<const std::string> args, std::span<const LongOption> table);

/// One entry of a help listing: `head` after two blanks, then `help` (lines apart by '\n')
/// from `column` on, each of its lines; a head too wide for that has its text on the lines
/// below. Ends in a line feed.
std::string helpEntry(std::string_view head, std::string_view help, size_t column);

/// The table's help: an entry a line (or more), its text from `column` on; an entry too wide
/// for that has its text on the lines below.
std::string longOptionsHelp(std::span<const LongOption> table, size_t column);

} // namespace snipcut
