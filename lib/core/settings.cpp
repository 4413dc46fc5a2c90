/*
 * Turns setting names and values, as a document wrote them, into a filled CutSettings.
 * readSettings puts the table's non-empty fallbacks ahead of the given pairs and runs them all
 * through one loop, so defaults and given values meet the same parsing and a later value
 * overwrites an earlier one. In that loop findSetting resolves the name and readSetting picks a
 * parser by kind. The line settings are kept as text until the loop ends, because they are
 * interpreted together. Errors travel as message strings, empty for success, and the first one
 * stops the reading.
 */
#include "settings.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace snipcut {

namespace {

// Each non-empty fallback is parsed like a document's value, so it must be one that its kind
// accepts. An empty fallback is never parsed: the field then keeps what the caller's CutSettings
// already holds.
constexpr std::array<Setting, 10> table{{
    {"dedent", "", SettingKind::dedent, "no",
     "yes: remove the indentation that each excerpt's lines share; N: remove\n"
     "N columns of blanks from each line (1 and 0 are numbers here); every\n"
     "tab of its lines is expanded first"},
    {"tabsize", "tab-size tab-width", SettingKind::tabSize, "8",
     "the tab stops that dedent expands tabs to; also written tab-size or\n"
     "tab-width"},
    {"markers", "", SettingKind::yesNo, "yes", "show each excerpt's two // ... lines"},
    {"strict", "", SettingKind::yesNo, "no",
     "an excerpt whose end marker never comes is an error, not a warning"},
    {"comment", "", SettingKind::comment, "",
     "mark excerpts with this comment, LEAD or 'OPEN CLOSE', beside //, in\n"
     "place of the one of the source's language"},
    {"firstline", "", SettingKind::line, "", "show each excerpt from its Nth line on"},
    {"lastline", "", SettingKind::line, "", "show each excerpt up to its Nth line"},
    {"linerange", "", SettingKind::lines, "",
     "show the lines of each excerpt that RANGES name, such as 2-3,5,7-, each\n"
     "line once and in order (in place of firstline and lastline)"},
    {"numbers", "", SettingKind::yesNo, "yes",
     "number each line by its source line, where the host numbers lines"},
    {"encoding", "", SettingKind::encoding, "utf-8",
     "the source's encoding, utf-8, latin-1 or cp1252: its excerpts are\n"
     "shown in UTF-8"},
}};

// The names of each encoding, in lower case.
constexpr std::pair<std::string_view, Encoding> encodings[] = {
    {"utf-8", Encoding::utf8},        {"utf8", Encoding::utf8},
    {"latin-1", Encoding::latin1},    {"latin1", Encoding::latin1},
    {"iso-8859-1", Encoding::latin1}, {"iso8859-1", Encoding::latin1},
    {"cp1252", Encoding::cp1252},     {"windows-1252", Encoding::cp1252},
};

// The match is exact and case-sensitive, on the name first and then on each alias.
bool hasName(const Setting& setting, std::string_view name) {
    if (setting.name == name) {
        return true;
    }
    for (std::string_view rest = setting.aliases; !rest.empty();) {
        // The last alias has no blank after it, so npos is cut down to the remaining size. With
        // "tab-size tab-width" the first pass compares 8 bytes and drops 9; the second compares
        // the remaining 9.
        size_t blank = std::min(rest.find(' '), rest.size());
        if (rest.substr(0, blank) == name) {
            return true;
        }
        // Removing more than the view holds is undefined, hence the limit; after the last alias it
        // leaves `rest` empty, which ends the loop.
        rest.remove_prefix(std::min(blank + 1, rest.size()));
    }
    return false;
}

// Built by appending: g++ 12 warns of an overlapping copy in "'" + std::string(...).
std::string quoted(std::string_view value) {
    std::string text(1, '\'');
    text.append(value).append(1, '\'');
    return text;
}

std::string settingNames() {
    std::string names;
    for (const Setting& setting : settingTable()) {
        names += names.empty() ? "" : ", ";
        names += setting.name;
    }
    return names;
}

} // namespace

std::span<const Setting> settingTable() {
    return table;
}

// The pointer leads into the constant table, so it stays valid for the whole run and nobody frees
// it.
const Setting* findSetting(std::string_view name) {
    const Setting* found = std::find_if(table.begin(), table.end(), [name](const Setting& setting) {
        return hasName(setting, name);
    });
    return found == table.end() ? nullptr : found;
}

GivenSetting settingWord(std::string_view word) {
    // Only the first '=' splits, so a value may hold more of them: "comment=a=b" gives "comment"
    // and "a=b". "strict" and "strict=" come out the same, both with an empty value.
    size_t equals = word.find('=');
    if (equals == std::string_view::npos) {
        return {std::string(word), ""};
    }
    return {std::string(word.substr(0, equals)), std::string(word.substr(equals + 1))};
}

namespace {

// true or false for a switch's value as written ("" is yes: the switch given alone), or
// nothing for any other text.
std::optional<bool> readYesNo(std::string_view value) {
    constexpr std::string_view yes[] = {"", "yes", "true", "on", "1"};
    constexpr std::string_view no[] = {"no", "false", "off", "0"};
    if (std::find(std::begin(yes), std::end(yes), value) != std::end(yes)) {
        return true;
    }
    if (std::find(std::begin(no), std::end(no), value) != std::end(no)) {
        return false;
    }
    return std::nullopt;
}

// Reads a dedent into `dedent`: a number of columns, or a switch's words; 1 and 0 are numbers
// here, as in Sphinx's literalinclude. Answers what it takes, or "".
std::string readDedent(std::string_view value, int& dedent) {
    int columns = 0;
    auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), columns);
    // The whole value must be a number that fits an int: "4x", "-2" and an overflowing number fall
    // through to the words below, which refuse them. Trying numbers first makes "1" one column,
    // where readYesNo would make it yes.
    if (!value.empty() && err == std::errc() && end == value.data() + value.size() &&
        columns >= 0) {
        dedent = columns;
        return "";
    }
    std::optional<bool> yes = readYesNo(value);
    if (!yes) {
        return "a number of columns, or yes or no (true or false, on or off), not " + quoted(value);
    }
    dedent = *yes ? dedentShared : 0;
    return "";
}

// Reads an encoding's name, in any case, into `encoding`; answers what it takes, or "".
std::string readEncoding(std::string_view value, Encoding& encoding) {
    // Only the copy is lowered, so the message can quote the value as it was written.
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    const auto* found = std::find_if(std::begin(encodings), std::end(encodings),
                                     [&lower](const auto& named) { return named.first == lower; });
    if (found == std::end(encodings)) {
        return "utf-8, latin-1 or cp1252, not " + quoted(value);
    }
    encoding = found->second;
    return "";
}

// Reads `value` for `setting` into `settings`, or a line setting's into `lines` (firstline,
// lastline, linerange), which are read together; answers the message of a bad value, or "".
std::string readSetting(const Setting& setting, const std::string& value, CutSettings& settings,
                        std::string (&lines)[3]) {
    const std::string named = std::string(setting.name) + " takes ";
    switch (setting.kind) {
    case SettingKind::yesNo: {
        std::optional<bool> yes = readYesNo(value);
        if (!yes) {
            return named + "yes or no (true or false, on or off, 1 or 0), not " + quoted(value);
        }
        // The kind alone does not say which flag to set, so the name does. Any name but markers
        // and strict lands on `numbers`; a further yesNo setting needs a branch of its own here.
        bool* flag = setting.name == "markers"  ? &settings.shape.markers
                     : setting.name == "strict" ? &settings.strict
                                                : &settings.numbers;
        *flag = *yes;
        return "";
    }
    case SettingKind::dedent: {
        std::string problem = readDedent(value, settings.shape.dedent);
        return problem.empty() ? "" : named + problem;
    }
    case SettingKind::tabSize: {
        std::string problem = readTabSize(value, settings.shape.tabSize);
        return problem.empty() ? "" : named + problem;
    }
    case SettingKind::comment: {
        // Parsed into a local first, so a refused value leaves settings.comment as it was.
        Comment comment;
        if (!readComment(value, comment)) {
            return named + "LEAD or 'OPEN CLOSE', not " + quoted(value);
        }
        settings.comment = comment;
        return "";
    }
    case SettingKind::line:
    case SettingKind::lines:
        // Only stored here, unchecked: slot 0 is firstline, 1 lastline, 2 linerange. A repeated
        // setting replaces the earlier text.
        lines[setting.name == "firstline" ? 0 : setting.name == "lastline" ? 1 : 2] = value;
        return "";
    case SettingKind::encoding: {
        std::string problem = readEncoding(value, settings.encoding);
        return problem.empty() ? "" : named + problem;
    }
    }
    return "";
}

} // namespace

// Values are stored as they are read, so after an error `settings` may already hold the defaults
// and the values before the bad one.
std::string readSettings(std::span<const GivenSetting> given, CutSettings& settings) {
    // The table's defaults first, read as a document's values are.
    std::vector<GivenSetting> all;
    for (const Setting& setting : table) {
        if (!setting.fallback.empty()) {
            all.push_back({std::string(setting.name), std::string(setting.fallback)});
        }
    }
    // The order makes a given value win: dedent is first set to 0 by its fallback "no", then to 4
    // by a given "4".
    all.insert(all.end(), given.begin(), given.end());
    std::string lines[3];
    for (const GivenSetting& item : all) {
        const Setting* setting = findSetting(item.name);
        if (setting == nullptr) {
            return "unknown setting " + quoted(item.name) + ": the settings are " + settingNames();
        }
        if (std::string problem = readSetting(*setting, item.value, settings, lines);
            !problem.empty()) {
            return problem;
        }
    }
    std::string malformed;
    // This waits for the loop's end because the three may be given in any order, and a later one
    // may still replace a text.
    settings.ranges = readRanges(lines[0], lines[1], lines[2], malformed);
    if (!malformed.empty()) {
        return malformed;
    }
    settings.rangesGiven = rangesText(lines[0], lines[1], lines[2]);
    return "";
}

} // namespace snipcut
