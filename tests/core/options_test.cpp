/*
 * Checks two command line parsers and their help texts. parseOptions takes options with one dash
 * or two and stops at the first other argument; parseLongOptions wants the names as written and
 * lets words stand between options. Both get a table that ties option names to local variables, so
 * a test calls the parser first and then compares those variables and the error text with the row.
 */
#include "options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using snipcut::LongOption;
using snipcut::longOptionsHelp;
using snipcut::LongParse;
using snipcut::Option;
using snipcut::parseLongOptions;
using snipcut::parseOptions;
using snipcut::ParseOutcome;
using snipcut::usage;

namespace {

struct Values {
    // An option not given and one given empty both end up as "" here, so these cases don't tell
    // them apart.
    std::string start, end, file;
    bool operator==(const Values&) const = default;
};

struct ParseCase {
    std::vector<const char*> args;
    ParseOutcome outcome;
    std::string error;
    // Compared after errors as well: options read before the bad one keep their values.
    Values values;
};

TEST(ParseOptions, FollowsTheArgumentRules) {
    using enum ParseOutcome;
    // Arguments are taken from left to right and the first help request or error ends parsing, so
    // {"-help", "-x"} is help and {"-x", "-help"} an error. Messages name the option with one dash
    // and without its value, as "--x=1" gives "-x", but bad syntax quotes the whole argument. Help
    // is recognised although the table has no such option.
    const ParseCase cases[] = {
        {{}, parsed, "", {}},
        {{"-start", "B", "-end", "E", "-file", "f.c"}, parsed, "", {"B", "E", "f.c"}},
        {{"-file=a"}, parsed, "", {"", "", "a"}},
        {{"--file=a"}, parsed, "", {"", "", "a"}},
        {{"--file", "a"}, parsed, "", {"", "", "a"}},
        {{"-file=a=b"}, parsed, "", {"", "", "a=b"}},
        {{"-start="}, parsed, "", {}},
        {{"-start", ""}, parsed, "", {}},
        {{"-file", "a", "-file", "b"}, parsed, "", {"", "", "b"}},
        // A value is taken as it is, a leading dash or "--" included.
        {{"-start", "-end"}, parsed, "", {"-end", "", ""}},
        {{"-start", "--", "-end", "E"}, parsed, "", {"--", "E", ""}},
        {{"-start", " B "}, parsed, "", {" B ", "", ""}},
        // The first argument that is no option ends parsing; so do "-" and "--".
        {{"f.c", "-file", "a"}, parsed, "", {}},
        {{"-file", "a", "b", "-start", "B"}, parsed, "", {"", "", "a"}},
        {{"-", "-file", "a"}, parsed, "", {}},
        {{"", "-file", "a"}, parsed, "", {}},
        {{"--", "-file", "a"}, parsed, "", {}},
        {{"-file", "a", "--", "-x"}, parsed, "", {"", "", "a"}},
        // Help requests, with one dash or two, and a value split off first.
        {{"-h"}, help, "", {}},
        {{"-help"}, help, "", {}},
        {{"--h"}, help, "", {}},
        {{"--help"}, help, "", {}},
        {{"-help=x"}, help, "", {}},
        {{"-h="}, help, "", {}},
        {{"-file", "a", "-h", "-x"}, help, "", {"", "", "a"}},
        // Errors.
        {{"-x"}, error, "flag provided but not defined: -x", {}},
        {{"--x=1"}, error, "flag provided but not defined: -x", {}},
        {{"-File", "a"}, error, "flag provided but not defined: -File", {}},
        {{"-help", "-x"}, help, "", {}},
        {{"-x", "-help"}, error, "flag provided but not defined: -x", {}},
        {{"-file"}, error, "flag needs an argument: -file", {}},
        {{"-start", "B", "--end"}, error, "flag needs an argument: -end", {"B", "", ""}},
        {{"---file=a"}, error, "bad flag syntax: ---file=a", {}},
        {{"-=a"}, error, "bad flag syntax: -=a", {}},
        {{"--="}, error, "bad flag syntax: --=", {}},
        {{"-=", "-x"}, error, "bad flag syntax: -=", {}},
    };
    for (const ParseCase& c : cases) {
        // New for each row, so an option left out reads as empty. A view owns no text; the
        // arguments are string literals, which last for the whole program.
        std::string_view start, end, file;
        const Option table[] = {{"start", "", &start}, {"end", "", &end}, {"file", "", &file}};
        auto result = parseOptions(c.args, table);
        std::string shown;
        for (const char* arg : c.args) {
            shown += std::string(" '") + arg + "'";
        }
        EXPECT_EQ(result.outcome, c.outcome) << shown;
        EXPECT_EQ(result.error, c.error) << shown;
        // The outer parentheses keep the macro from splitting the braces at their commas.
        EXPECT_EQ((Values{std::string(start), std::string(end), std::string(file)}), c.values)
            << shown;
    }
}

TEST(Usage, ListsTheOptionsSortedByName) {
    std::string_view a, b, c;
    const Option table[] = {{"start", "the starting delimiter, uncommented", &a},
                            {"end", "the ending delimiter, uncommented", &b},
                            {"file", "the source file", &c}};
    // The table lists start, end, file and the text comes out as end, file, start. The program
    // name is printed as given, its blank included.
    EXPECT_EQ(usage("./bin/snip cut", table), "Usage of ./bin/snip cut:\n"
                                              "  -end string\n"
                                              "    \tthe ending delimiter, uncommented\n"
                                              "  -file string\n"
                                              "    \tthe source file\n"
                                              "  -start string\n"
                                              "    \tthe starting delimiter, uncommented\n");
}

struct LongValues {
    bool json = false, help = false;
    // Optional, because "--into=" and no --into at all are different results: "" and no value.
    std::optional<std::string> into;
    std::vector<std::string> words;
    bool operator==(const LongValues&) const = default;
};

struct LongCase {
    std::vector<std::string> args;
    std::string error;
    LongValues values;
};

TEST(ParseLongOptions, TakesOptionsAndWordsInAnyOrder) {
    using Words = std::vector<std::string>;
    // An error ends parsing but undoes nothing: help stays true before "--nosuch", and "w" stays a
    // word when --into lacks its value. Names have to match in full, so "--jso" and "-json" are
    // unknown, while "-h" works as --help.
    const LongCase cases[] = {
        {{}, "", {}},
        {{"a", "--json", "b"}, "", {true, false, {}, Words{"a", "b"}}},
        {{"--into", "d", "w"}, "", {false, false, "d", Words{"w"}}},
        {{"--into=d=e"}, "", {false, false, "d=e", {}}},
        // Given empty is not the same as not given.
        {{"--into="}, "", {false, false, "", {}}},
        {{"--into", ""}, "", {false, false, "", {}}},
        // A value is taken as it is, dashes included; the last one given counts.
        {{"--into", "--json"}, "", {false, false, "--json", {}}},
        {{"--into", "a", "--into", "b"}, "", {false, false, "b", {}}},
        // "-" and "" are words, and after "--" everything is.
        {{"-", ""}, "", {false, false, {}, Words{"-", ""}}},
        {{"--", "--json", "--"}, "", {false, false, {}, Words{"--json", "--"}}},
        {{"-h"}, "", {false, true, {}, {}}},
        {{"--help", "--nosuch"}, "unknown option --nosuch", {false, true, {}, {}}},
        {{"--jso"}, "unknown option --jso", {}},
        {{"-json"}, "unknown option -json", {}},
        {{"--JSON"}, "unknown option --JSON", {}},
        {{"-x=1"}, "unknown option -x=1", {}},
        {{"--json=1"}, "option --json takes no value", {}},
        {{"w", "--into"}, "option --into needs a value", {false, false, {}, Words{"w"}}},
    };
    for (const LongCase& c : cases) {
        LongValues got;
        // A row sets one of two targets: a bool makes the option a plain flag, while nullptr there
        // and an optional behind it make it take a value. The pointers lead into got, which must
        // outlive the parse.
        const LongOption table[] = {
            {"--into", "DIR", "", nullptr, &got.into},
            {"--json", "", "", &got.json},
            {"--help", "", "", &got.help},
        };
        LongParse parse = parseLongOptions(c.args, table);
        got.words = parse.words;
        std::string shown;
        for (const std::string& arg : c.args) {
            shown += " '" + arg + "'";
        }
        EXPECT_EQ(parse.error, c.error) << shown;
        EXPECT_EQ(got, c.values) << shown;
    }
}

TEST(LongOptionsHelp, AlignsEachTextAndWrapsAWideName) {
    bool flag = false;
    std::optional<std::string> value;
    const LongOption table[] = {
        {"--into", "DIR", "write the run\ninto DIR", nullptr, &value},
        {"--json", "", "print JSON", &flag},
        {"--serve", "FILE NUMBER", "serve\nrequests", nullptr, &value},
    };
    // Texts start after 14 characters. "  --into DIR" takes 12 and leaves a gap of two, "  --json"
    // is padded from 8, and "  --serve FILE NUMBER" with 21 doesn't fit, so its text begins on the
    // next line. Later lines of a text get the same indent.
    EXPECT_EQ(longOptionsHelp(table, 14), "  --into DIR  write the run\n"
                                          "              into DIR\n"
                                          "  --json      print JSON\n"
                                          "  --serve FILE NUMBER\n"
                                          "              serve\n"
                                          "              requests\n");
}

} // namespace
