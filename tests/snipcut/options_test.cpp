/*
 * Feeds argument lists to parseOptions and compares the outcome, the error text and the three
 * option values with a table of expected results, then checks the text that usage builds. The
 * parser writes through pointers held in an Option table, so each case gets its own string views
 * and a table pointing at them. The views are copied into a Values before the comparison, which
 * lets one check cover all three options.
 */
#include "options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using snipcut::Option;
using snipcut::parseOptions;
using snipcut::ParseOutcome;
using snipcut::usage;

namespace {

// Holds the option values in the order start, end, file. The defaulted operator== lets EXPECT_EQ
// compare them at once.
struct Values {
    std::string start, end, file;
    bool operator==(const Values&) const = default;
};

// One row of the table: args leaves out the program path, and values holds what was stored before
// parsing stopped. After "-start B --end" the outcome is an error, yet start still holds "B".
struct ParseCase {
    std::vector<const char*> args;
    ParseOutcome outcome;
    std::string error;
    Values values;
};

TEST(ParseOptions, FollowsTheArgumentRules) {
    using enum ParseOutcome;
    // Undefined options and missing values are reported with one dash and without the value, so
    // "--x=1" gives "-x". Bad syntax repeats the argument whole, as in "---file=a".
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
        // Declared inside the loop so that no value carries over from the case before; an option
        // that is not given stays empty.
        std::string_view start, end, file;
        const Option table[] = {{"start", "", &start}, {"end", "", &end}, {"file", "", &file}};
        auto result = parseOptions(c.args, table);
        std::string shown;
        // Quotes each argument in the failure message, since an empty one would otherwise be
        // invisible.
        for (const char* arg : c.args) {
            shown += std::string(" '") + arg + "'";
        }
        EXPECT_EQ(result.outcome, c.outcome) << shown;
        EXPECT_EQ(result.error, c.error) << shown;
        EXPECT_EQ((Values{std::string(start), std::string(end), std::string(file)}), c.values)
            << shown;
    }
}

TEST(Usage, ListsTheOptionsSortedByName) {
    // These only fill the table's pointers; nothing is parsed here.
    std::string_view a, b, c;
    const Option table[] = {{"start", "the starting delimiter, uncommented", &a},
                            {"end", "the ending delimiter, uncommented", &b},
                            {"file", "the source file", &c}};
    EXPECT_EQ(usage("./bin/snip cut", table), "Usage of ./bin/snip cut:\n"
                                              "  -end string\n"
                                              "    \tthe ending delimiter, uncommented\n"
                                              "  -file string\n"
                                              "    \tthe source file\n"
                                              "  -start string\n"
                                              "    \tthe starting delimiter, uncommented\n");
}

} // namespace
