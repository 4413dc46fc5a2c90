/*
 * Builds a Run by hand from a cut, its kept parts, warnings and settings, and compares the three
 * texts made of it: the index, the JSON and the numbered text. The first test goes through whole
 * reports, failed cuts included. The second puts byte sequences through jsonText alone and looks
 * for their escaped form. No source file is read, so the cuts are literals whose line numbers and
 * text must fit together.
 */
#include "report.hpp"

#include <gtest/gtest.h>

#include <optional>

using snipcut::Excerpts;
using snipcut::LineRange;

namespace {

TEST(Report, IndexJsonAndNumberedText) {
    // The last two members have defaults, so a row that took no offers can stop after its
    // warnings. An empty json means that the JSON of that row is not compared.
    struct Row {
        const char* name;
        Excerpts cut;
        std::string index, json, numbered;
        std::vector<LineRange> ranges = {LineRange{}};
        std::vector<std::string> warnings;
        std::vector<std::string> taken = {};
        std::optional<std::string> rest = std::nullopt;
    };
    // The names here must match the arguments given to jsonText below, and the comment must match
    // the one put into the Run.
    const std::string head =
        "{\"source\": \"a.c\", \"start\": \"B\", \"end\": \"E\", \"comments\": [\"//\"], ";
    const Row rows[] = {
        {"no excerpt",
         {"", "", {}, ""},
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nend\n",
         head + "\"lineno\": null, \"numbers\": true, \"warnings\": [], \"excerpts\": []}\n",
         "",
         {LineRange{}},
         {}},
        {"two, the last open",
         {"// ...\nx\n// ...\n// ...\n", "4", {{5, 3, true}, {9, 1, false}}, ""},
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 5 1 3 1\npart 5 1 3\nexcerpt 9 4 4 "
         "0\npart 9 4 "
         "4\n"
         "warning the last one is open\nend\n",
         head + "\"lineno\": 4, \"numbers\": true, \"warnings\": [\"the last one is open\"], "
                "\"excerpts\": [{\"line\": 5, \"lines\": 3, \"closed\": true, "
                "\"text\": \"// ...\\nx\\n// ...\\n\", \"parts\": [{\"line\": 5, \"lines\": 3, "
                "\"text\": \"// ...\\nx\\n// ...\\n\"}]}, "
                "{\"line\": 9, \"lines\": 1, \"closed\": false, \"text\": \"// ...\\n\", "
                "\"parts\": [{\"line\": 9, \"lines\": 1, \"text\": \"// ...\\n\"}]}]}\n",
         "\n\n\n\n// ...\nx\n// ...\n\n// ...\n",
         {LineRange{}},
         {"the last one is open"}},
        {"two ranges, one past the first excerpt's end",
         {"a\nb\nc\nd\n", "0", {{1, 3, true}, {7, 1, true}}, ""},
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 1 1 3 1\npart 2 2 3\nexcerpt 7 4 4 "
         "1\nend\n",
         head +
             "\"lineno\": 0, \"numbers\": true, \"warnings\": [], \"excerpts\": [{\"line\": 1, "
             "\"lines\": 3, \"closed\": true, "
             "\"text\": \"a\\nb\\nc\\n\", \"parts\": [{\"line\": 2, \"lines\": 2, "
             "\"text\": \"b\\nc\\n\"}]}, {\"line\": 7, \"lines\": 1, \"closed\": true, \"text\": "
             "\"d\\n\", \"parts\": []}]}\n",
         "a\nb\nc\n\n\n\nd\n",
         {{2, 2}, {3, 9}},
         {}},
        {"an excerpt that shows no line",
         {"", "0", {{2, 0, true}}, ""},
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 2 1 0 1\nend\n",
         head + "\"lineno\": 0, \"numbers\": true, \"warnings\": [], \"excerpts\": [{\"line\": 2, "
                "\"lines\": 0, \"closed\": true, "
                "\"text\": \"\", \"parts\": []}]}\n",
         "",
         {LineRange{}},
         {}},
        {"escapes, UTF-8 kept, other bytes replaced",
         {"\"\\\t\r\x01\x7f\xc3\xa9\xe2\x80\xa8\xc3\xed\xa0\x80\xf4\x90\x80\x80\n",
          "0",
          {{1, 1, false}},
          ""},
         "snipcut-excerpts 3\ncomment //\nnumbers 1\nexcerpt 1 1 1 0\npart 1 1 1\nend\n",
         head +
             "\"lineno\": 0, \"numbers\": true, \"warnings\": [], \"excerpts\": [{\"line\": 1, "
             "\"lines\": 1, \"closed\": false, "
             "\"text\": \"\\\"\\\\\\t\\r\\u0001\\u007f\xc3\xa9\xe2\x80\xa8\\ufffd\\ufffd\\ufffd"
             "\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\n\", \"parts\": [{\"line\": 1, \"lines\": "
             "1, \"text\": \"\\\"\\\\\\t\\r\\u0001\\u007f\xc3\xa9\xe2\x80\xa8\\ufffd\\ufffd\\ufffd"
             "\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\n\"}]}]}\n",
         "\"\\\t\r\x01\x7f\xc3\xa9\xe2\x80\xa8\xc3\xed\xa0\x80\xf4\x90\x80\x80\n",
         {LineRange{}},
         {}},
        {"a failed cut",
         {"", "", {}, "open a.c: no such file or directory"},
         "snipcut-excerpts 3\nerror open a.c: no such file or directory\nend\n",
         "{\"error\": \"open a.c: no such file or directory\"}\n",
         "",
         {LineRange{}},
         {}},
        {"a message of many lines stays one line of the index",
         {"", "", {}, "open a\\b\nc\r.c: no such file or directory"},
         "snipcut-excerpts 3\nerror open a\\\\b\\nc\\r.c: no such file or directory\nend\n",
         "{\"error\": \"open a\\\\b\\nc\\r.c: no such file or directory\"}\n",
         "",
         {LineRange{}},
         {}},
        {"warnings of many lines, offers taken, and hosts that number no line",
         {"x\n", "0", {{1, 1, false}}, ""},
         "snipcut-excerpts 3\ncomment //\ntook dedent\ntook tab-size\nnumbers 0\nexcerpt 1 1 1 "
         "0\npart 1 1 1\nwarning one\\ntwo\nwarning three\nend\n",
         "",
         "x\n",
         {LineRange{}},
         {"one\ntwo", "three"},
         {"dedent", "tab-size"}},
        {"the rest of the fence that named it, on one line",
         {"x\n", "0", {{1, 1, true}}, ""},
         "snipcut-excerpts 3\ncomment //\ntook dedent\nrest title=\"a\\\\b\\nc\" {1}\nnumbers 1\n"
         "excerpt 1 1 1 1\npart 1 1 1\nend\n",
         head + "\"lineno\": 0, \"numbers\": true, \"warnings\": [], \"took\": [\"dedent\"], "
                "\"rest\": \"title=\\\"a\\\\b\\nc\\\" {1}\", \"excerpts\": [{\"line\": 1, "
                "\"lines\": 1, \"closed\": true, \"text\": \"x\\n\", \"parts\": [{\"line\": 1, "
                "\"lines\": 1, \"text\": \"x\\n\"}]}]}\n",
         "x\n",
         {LineRange{}},
         {},
         {"dedent"},
         "title=\"a\\b\nc\" {1}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Read from the expected index, so that a row states the setting once; a row without
        // "numbers 0" runs with numbers on.
        const bool numbers = row.index.find("numbers 0") == std::string::npos;
        // The members are given by position. The parts come from keptParts over the same cut, so
        // the ranges of a row reach the report through the code that a real run would use.
        const snipcut::Run run{row.cut,      snipcut::keptParts(row.cut, row.ranges),
                               row.warnings, {{"//", ""}},
                               numbers,      row.taken,
                               row.rest};
        EXPECT_EQ(snipcut::indexText(run), row.index);
        EXPECT_EQ(snipcut::numberedText(row.cut), row.numbered);
        if (!row.json.empty()) {
            EXPECT_EQ(snipcut::jsonText(run, "a.c", "B", "E"), row.json);
        }
    }
}

// Each well-formed UTF-8 sequence (RFC 3629) is written as it is, at both ends of every length;
// every byte of an ill-formed one becomes U+FFFD on its own.
TEST(Report, JsonKeepsUtf8AndReplacesWhatIsNone) {
    // Six characters, a backslash and the escape's letters, as they stand in the JSON text, not
    // the character itself.
    const std::string bad = "\\ufffd";
    // The pairs sit on both sides of each border: a tilde is kept while the next byte, 7f, is
    // escaped; ed 9f bf (U+D7FF) is kept while ed a0 80, the first surrogate, gives three
    // replacements, one for each byte. In the row that ends in x, the x also ends the hex escape
    // before it and must come through unchanged.
    const std::pair<std::string, std::string> rows[] = {
        {"a~", "a~"},
        {"\xc2\x80\xdf\xbf", "\xc2\x80\xdf\xbf"},
        {"\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf",
         "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"},
        {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"\x1f\x7f", "\\u001f\\u007f"},
        // Overlong forms, surrogates, code points past U+10FFFF, leads that start nothing.
        {"\xc0\x80", bad + bad},
        {"\xc1\xbf", bad + bad},
        {"\xe0\x9f\xbf", bad + bad + bad},
        {"\xed\xa0\x80", bad + bad + bad},
        {"\xf0\x8f\xbf\xbf", bad + bad + bad + bad},
        {"\xf4\x90\x80\x80", bad + bad + bad + bad},
        {"\xf5\x80\x80\x80", bad + bad + bad + bad},
        {"\xff", bad},
        // A sequence cut short, by the end or by another character, and a lone continuation.
        {"\xe2\x82", bad + bad},
        {"\xf0\x9f\x98", bad + bad + bad},
        {"\xe2\x82x", bad + bad + "x"},
        {"\x80", bad},
    };
    for (const auto& [bytes, json] : rows) {
        // The cut claims one closed excerpt of one line, so the line feed is added to keep that
        // count true.
        Excerpts cut{bytes + "\n", "0", {{1, 1, true}}, ""};
        const snipcut::Run run{
            cut, snipcut::keptParts(cut, {{LineRange{}}}), {}, {{"//", ""}}, true, {}, {}};
        std::string text = snipcut::jsonText(run, "a.c", "B", "E");
        // The quotes and the escaped line feed are part of what is looked for, so the whole value
        // has to match; without them a text with extra replacements before or after it would pass.
        EXPECT_NE(text.find("\"text\": \"" + json + "\\n\""), std::string::npos) << text;
    }
}

} // namespace
