/*
 * Parses single-valued string options against a table and lists that table as help. Each value is
 * stored through its option's pointer as a view into the arguments, not a copy, so the arguments
 * must outlive the values. Parsing stops at the first error, and the values stored before it stay
 * set.
 */
#include "options.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

namespace snipcut {

namespace {

const Option* findOption(std::span<const Option> table, std::string_view name) {
    auto found = std::find_if(table.begin(), table.end(),
                              [name](const Option& option) { return option.name == name; });
    return found == table.end() ? nullptr : &*found;
}

ParseResult failure(std::string_view what, std::string_view subject) {
    std::string error(what);
    error += subject;
    return {ParseOutcome::error, error};
}

} // namespace

ParseResult parseOptions(std::span<const char* const> args, std::span<const Option> table) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // An empty argument or a lone "-" is no option and ends the parsing too.
        if (arg.size() < 2 || arg[0] != '-') {
            break;
        }
        if (arg == "--") {
            break;
        }
        // One dash or two mean the same. The name has at least one character, as "--" alone was
        // handled above, so front() is valid.
        std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
        if (name.front() == '-' || name.front() == '=') {
            return failure("bad flag syntax: ", arg);
        }
        std::string_view value;
        bool hasValue = false;
        // Splits at the first '=' only: "-start=a=b" gives `start` the value "a=b". With "-start="
        // the value is empty and the next argument is not taken.
        if (size_t equals = name.find('=', 1); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        const Option* option = findOption(table, name);
        if (option == nullptr) {
            // Asked only after the table, so an option of the table named "help" or "h" would win.
            if (name == "help" || name == "h") {
                return {ParseOutcome::help, {}};
            }
            return failure("flag provided but not defined: -", name);
        }
        if (!hasValue) {
            if (i + 1 == args.size()) {
                return failure("flag needs an argument: -", name);
            }
            // Takes the next argument whatever it looks like: in "-start -end", "-end" is the
            // value. A repeated option keeps its last value.
            value = args[++i];
        }
        *option->value = value;
    }
    return {ParseOutcome::parsed, {}};
}

std::string usage(std::string_view program, std::span<const Option> table) {
    std::vector<const Option*> sorted;
    std::transform(table.begin(), table.end(), std::back_inserter(sorted),
                   [](const Option& option) { return &option; });
    // Sorts pointers, leaving the caller's table in its own order.
    std::sort(sorted.begin(), sorted.end(),
              [](const Option* a, const Option* b) { return a->name < b->name; });
    std::string text = "Usage of ";
    text += program;
    text += ":\n";
    for (const Option* option : sorted) {
        text += "  -";
        text += option->name;
        text += " string\n    \t";
        text += option->help;
        text += '\n';
    }
    return text;
}

} // namespace snipcut
