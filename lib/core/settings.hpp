// The settings of a cut beyond its three words, in one table that every program and every
// document host reads: a host hands over each name and value as its document wrote them, and
// what they mean, their defaults and their errors are decided here alone.
#pragma once

#include "comments.hpp"
#include "excerpt.hpp"
#include "ranges.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

enum class SettingKind {
    yesNo,    // yes/true/on/1 or no/false/off/0; given without a value, yes
    dedent,   // a number of columns, or yes/true/on (the shared indentation) or no/false/off
    tabSize,  // a number from 1 to 64
    comment,  // LEAD or "OPEN CLOSE"
    line,     // a line number of an excerpt, from 1
    lines,    // ranges of lines: 2-3,5,7-
    encoding, // utf-8, latin-1 or cp1252, in any case
};

/// The encodings a source may be in; the excerpts are shown in UTF-8.
enum class Encoding { utf8, latin1, cp1252 };

/// One setting: the name a document writes, other names hosts write it by (apart by blanks),
/// its kind, its value when not given ("" for none), and its help (lines apart by '\n').
struct Setting {
    std::string_view name;
    std::string_view aliases;
    SettingKind kind;
    std::string_view fallback;
    std::string_view help;
};

/// Every setting, in the order the help lists them.
std::span<const Setting> settingTable();

/// The setting called `name`, or by one of its aliases; nullptr for none.
const Setting* findSetting(std::string_view name);

/// A setting as a document gave it, name and value as written; a setting given without a
/// value (":dedent:", `\snipcutlisting[strict]`) has the value "".
struct GivenSetting {
    std::string name;
    std::string value;
};

/// NAME=VALUE, or NAME alone for a setting given without a value.
GivenSetting settingWord(std::string_view word);

/// The cut's settings as read.
struct CutSettings {
    std::optional<Comment> comment; // given, in place of the source language's
    Shape shape;
    std::vector<LineRange> ranges;
    std::string rangesGiven; // "linerange=2-3" or "firstline=2 lastline=3", for messages
    bool strict = false;
    bool numbers = true; // whether the host numbers each line by its source line
    Encoding encoding = Encoding::utf8;
};

/// Reads `given` in order, a later one winning, over the table's defaults into `settings`;
/// answers the first bad one's message, naming the setting and the value, or "".
std::string readSettings(std::span<const GivenSetting> given, CutSettings& settings);

} // namespace snipcut
