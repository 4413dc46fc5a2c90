/*
 * Matches arguments against tables whose entries point at the caller's variables, and stores each
 * value through those pointers as soon as it is read, so options before a faulty one are already
 * set when the error comes back. The single-dash parser stops at the first word and stores views
 * into the arguments; the long-option parser collects words and goes on, and stores copies. Help
 * texts are built from the same tables.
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
        // A lone "-" or an empty argument ends the options too. Past this test `arg` has at least
        // two characters, so `arg[1]` can be read.
        if (arg.size() < 2 || arg[0] != '-') {
            break;
        }
        if (arg == "--") {
            break;
        }
        std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
        // With "--" ruled out above, the name has at least one character, which front() needs.
        // Refused here are "---x" and "-=x".
        if (name.front() == '-' || name.front() == '=') {
            return failure("bad flag syntax: ", arg);
        }
        std::string_view value;
        bool hasValue = false;
        // The first "=" splits: "-a=b=c" gives the name "a" and the value "b=c", and "-a=" gives
        // an empty value that still counts as given.
        if (size_t equals = name.find('=', 1); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        const Option* option = findOption(table, name);
        if (option == nullptr) {
            // Reached only when the table has no such entry, so a table may define its own "help"
            // or "h".
            if (name == "help" || name == "h") {
                return {ParseOutcome::help, {}};
            }
            return failure("flag provided but not defined: -", name);
        }
        if (!hasValue) {
            if (i + 1 == args.size()) {
                return failure("flag needs an argument: -", name);
            }
            // The next argument is the value whatever it looks like, "--" or "-x" included.
            value = args[++i];
        }
        *option->value = value;
    }
    return {ParseOutcome::parsed, {}};
}

std::string usage(std::string_view program, std::span<const Option> table) {
    // Sorting pointers leaves the caller's table in its own order.
    std::vector<const Option*> sorted;
    std::transform(table.begin(), table.end(), std::back_inserter(sorted),
                   [](const Option& option) { return &option; });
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

namespace {

const LongOption* findLongOption(std::span<const LongOption> table, std::string_view name) {
    auto found = std::find_if(table.begin(), table.end(),
                              [name](const LongOption& option) { return option.name == name; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace

LongParse parseLongOptions(std::span<const std::string> args, std::span<const LongOption> table) {
    LongParse parse;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Once "--" has cleared `options`, a second "--" is a word like the rest.
        if (!options || arg.size() < 2 || !arg.starts_with('-')) {
            parse.words.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        size_t equals = arg.find('=');
        std::string_view name = arg.substr(0, equals);
        // Only the lookup swaps the name; a message about "-h=1" still says "-h".
        const LongOption* option = findLongOption(table, name == "-h" ? "--help" : name);
        if (option == nullptr) {
            parse.error = "unknown option " + std::string(arg);
            return parse;
        }
        // An entry with neither target is a switch, so its `flag` must be set: it is written
        // through unchecked.
        if (option->value == nullptr && option->values == nullptr) {
            if (equals != std::string_view::npos) {
                parse.error = "option " + std::string(name) + " takes no value";
                return parse;
            }
            *option->flag = true;
            continue;
        }
        std::string value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            parse.error = "option " + std::string(name) + " needs a value";
            return parse;
        }
        // `values` takes precedence when an entry has both. It gathers repeated options in order,
        // while `value` keeps the last one.
        if (option->values != nullptr) {
            option->values->push_back(std::move(value));
        } else {
            *option->value = std::move(value);
        }
    }
    return parse;
}

std::string helpEntry(std::string_view head, std::string_view help, size_t column) {
    std::string text = "  ";
    text += head;
    // At least two blanks part head and help: with column 20, a head of 16 characters (2 + 16 + 2)
    // stays on the line, and one of 17 pushes the help to the next.
    if (text.size() + 2 > column) {
        text += '\n';
        text.resize(text.size() + column, ' ');
    } else {
        text.resize(column, ' ');
    }
    for (size_t at = help.find('\n'); at != std::string_view::npos; at = help.find('\n')) {
        text += help.substr(0, at + 1);
        text.append(column, ' ');
        help.remove_prefix(at + 1);
    }
    text += help;
    text += '\n';
    return text;
}

// Entries keep the table's order, unlike those of `usage`.
std::string longOptionsHelp(std::span<const LongOption> table, size_t column) {
    std::string text;
    for (const LongOption& option : table) {
        std::string head(option.name);
        if (!option.valueName.empty()) {
            head += ' ';
            head += option.valueName;
        }
        text += helpEntry(head, option.help, column);
    }
    return text;
}

} // namespace snipcut
