/*
 * Checks how words such as tabsize=4 become the settings of a cut, and the exact message for a
 * word that is refused. Each word is split by settingWord, and readSettings then applies the whole
 * list in order to one CutSettings, so a later word overrides an earlier one for the same setting.
 * An empty problem means success. The tests go from the on/off switches to the defaults, then the
 * settings with values, and last dedent, which accepts both switch words and numbers.
 */
#include "settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using snipcut::CutSettings;
using snipcut::GivenSetting;

namespace {

// Starts from a fresh CutSettings on each call, so nothing carries over between rows. The order of
// the words is kept, which the tests need when they give a setting twice. The message comes back
// through problem, and the settings are returned even when it is not empty.
CutSettings readAll(const std::vector<std::string>& words, std::string& problem) {
    std::vector<GivenSetting> given;
    for (const std::string& word : words) {
        given.push_back(snipcut::settingWord(word));
    }
    CutSettings settings;
    problem = snipcut::readSettings(given, settings);
    return settings;
}

// Every switch takes the same eight words and its name alone, and nothing else.
TEST(Settings, EverySwitchTakesTheSameSpellings) {
    for (const char* name : {"markers", "strict", "numbers"}) {
        // Maps a name to its field. Whatever is neither markers nor strict reads numbers, so a
        // switch added to the list above needs its own branch here.
        auto value = [name](const CutSettings& s) {
            std::string_view n = name;
            return n == "markers" ? s.shape.markers : n == "strict" ? s.strict : s.numbers;
        };
        const std::pair<std::string, bool> rows[] = {
            {"", true},  {"=yes", true}, {"=true", true},   {"=on", true},   {"=1", true},
            {"=", true}, {"=no", false}, {"=false", false}, {"=off", false}, {"=0", false},
        };
        for (const auto& [suffix, expected] : rows) {
            SCOPED_TRACE(name + suffix);
            std::string problem;
            // Given after its opposite, so that each value is seen to take effect.
            CutSettings settings =
                readAll({std::string(name) + (expected ? "=no" : "=yes"), name + suffix}, problem);
            EXPECT_EQ(problem, "");
            // markers and numbers start out true and strict false. Without the opposite given
            // first, half of the rows would pass even if the word had no effect.
            EXPECT_EQ(value(settings), expected);
        }
        // Spellings are matched whole and with case: a capital, a leading blank, a longer word
        // such as none and a number other than 0 or 1 are all refused, and the message quotes the
        // value unchanged.
        for (const char* bad : {"Yes", "FALSE", "y", "2", " no", "none"}) {
            std::string problem;
            readAll({std::string(name) + "=" + bad}, problem);
            EXPECT_EQ(problem, std::string(name) +
                                   " takes yes or no (true or false, on or off, 1 or 0), not '" +
                                   bad + "'");
        }
    }
}

TEST(Settings, DefaultsLiveInTheTable) {
    std::string problem;
    CutSettings settings = readAll({}, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(settings.shape.dedent, 0);
    EXPECT_TRUE(settings.shape.markers);
    EXPECT_EQ(settings.shape.tabSize, 8);
    EXPECT_FALSE(settings.strict);
    EXPECT_TRUE(settings.numbers);
    EXPECT_FALSE(settings.comment);
    EXPECT_EQ(settings.rangesGiven, "");
    // With nothing given there is still one range, just as readRanges answers three empty texts
    // with the single range from 1 to the open end.
    ASSERT_EQ(settings.ranges.size(), 1U);
    for (const snipcut::Setting& setting : snipcut::settingTable()) {
        // Compares addresses, so findSetting must return the table's own entry and not a copy. The
        // loop variable has to stay a reference for this, and two entries with the same name would
        // fail here, since a name can lead to only one of them.
        EXPECT_EQ(snipcut::findSetting(setting.name), &setting);
    }
}

// What each valued setting takes, its aliases, and the message naming what it refuses.
TEST(Settings, ValuesAndTheirMessages) {
    struct Row {
        std::vector<std::string> words;
        std::string problem;
        // Rows that leave this and ranges out expect the defaults, which also shows that their
        // words do not touch either field.
        int tabSize = 8;
        std::string ranges = "";
    };
    const Row rows[] = {
        {{"tabsize=4"}, "", 4},
        {{"tab-size=3"}, "", 3},
        {{"tab-width=2", "tabsize=5"}, "", 5},
        {{"tabsize=0"}, "tabsize takes a number from 1 to 64, not '0'"},
        {{"tab-width=x"}, "tabsize takes a number from 1 to 64, not 'x'"},
        {{"tabsize"}, "tabsize takes a number from 1 to 64, not ''"},
        {{"comment=#"}, ""},
        {{"comment=<!-- -->"}, ""},
        {{"comment=a b c"}, "comment takes LEAD or 'OPEN CLOSE', not 'a b c'"},
        {{"comment"}, "comment takes LEAD or 'OPEN CLOSE', not ''"},
        {{"linerange=3-5,9"}, "", 8, "linerange=3-5,9"},
        {{"firstline=2", "lastline=3"}, "", 8, "firstline=2 lastline=3"},
        {{"firstline=2", "linerange=4"}, "", 8, "linerange=4"},
        {{"linerange=5-3"}, "linerange=5-3: '5-3' runs backwards"},
        {{"firstline=5", "lastline=2"}, "firstline=5 comes after lastline=2: they keep no line"},
        {{"linerange=x"}, "linerange=x: 'x' is no range of lines"},
        {{"lastline=0"}, "lastline=0 is not a line number"},
        {{"encoding=Latin-1"}, ""},
        {{"encoding=ebcdic"}, "encoding takes utf-8, latin-1 or cp1252, not 'ebcdic'"},
        {{"dednet=yes"},
         "unknown setting 'dednet': the settings are dedent, tabsize, markers, "
         "strict, comment, firstline, lastline, linerange, numbers, encoding"},
        {{"--help"},
         "unknown setting '--help': the settings are dedent, tabsize, markers, "
         "strict, comment, firstline, lastline, linerange, numbers, encoding"},
    };
    for (const Row& row : rows) {
        // front() needs at least one word in each row; the case without words is the defaults
        // test.
        SCOPED_TRACE(row.words.front());
        std::string problem;
        CutSettings settings = readAll(row.words, problem);
        EXPECT_EQ(problem, row.problem);
        // After a refusal only the message is checked; what the settings hold then is left open.
        if (row.problem.empty()) {
            // An alias writes the same field as the main name: tab-width=2 followed by tabsize=5
            // ends at 5.
            EXPECT_EQ(settings.shape.tabSize, row.tabSize);
            // rangesGiven repeats only the words that count: firstline=2 with linerange=4 leaves
            // linerange=4, while firstline and lastline are joined by a blank.
            EXPECT_EQ(settings.rangesGiven, row.ranges);
        }
    }
}

// A dedent is a number of columns, as literalinclude's, or a switch's word: 1 and 0 are
// numbers, and the words that mean yes take the indentation the lines share.
TEST(Settings, DedentTakesColumnsOrASwitch) {
    // Stands for the shared indentation in the same int that otherwise holds a column count, so
    // dedent=1 must give 1 and not this value.
    const int shared = snipcut::dedentShared;
    const std::pair<std::string, int> rows[] = {
        {"dedent", shared},    {"dedent=", shared}, {"dedent=yes", shared}, {"dedent=true", shared},
        {"dedent=on", shared}, {"dedent=no", 0},    {"dedent=false", 0},    {"dedent=off", 0},
        {"dedent=0", 0},       {"dedent=1", 1},     {"dedent=12", 12},
    };
    for (const auto& [word, dedent] : rows) {
        SCOPED_TRACE(word);
        std::string problem;
        // After its opposite, so that each value is seen to take effect.
        CutSettings settings = readAll({dedent == 0 ? "dedent=4" : "dedent=no", word}, problem);
        EXPECT_EQ(problem, "");
        EXPECT_EQ(settings.shape.dedent, dedent);
    }
    // Only plain digits count as a number: signs, blanks and trailing letters are refused, and so
    // is 99999999999, which does not fit a 32-bit int and must not wrap into some other width.
    for (const char* bad : {"-1", "+2", "2x", "Yes", "99999999999", " 2"}) {
        std::string problem;
        readAll({std::string("dedent=") + bad}, problem);
        EXPECT_EQ(problem, std::string("dedent takes a number of columns, or yes or no (true or "
                                       "false, on or off), not '") +
                               bad + "'");
    }
}

} // namespace
