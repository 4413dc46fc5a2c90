/*
 * Checks the two text-in, text-out calls: excerptsCall, which cuts a given source, and fenceCall,
 * which reads what a fence's info string asks for. Both return a CallAnswer whose text is JSON on
 * success and a plain message when failed is set. The tables compare that text literally, so field
 * order, spacing and the newline that ends a JSON answer are part of what is fixed here.
 */
#include "call.hpp"

#include "comments.hpp"
#include "excerpt.hpp"
#include "report.hpp"
#include "settings.hpp"

#include <gtest/gtest.h>

#include <string>

using snipcut::CallAnswer;
using snipcut::excerptsCall;
using snipcut::fenceCall;

namespace {

// The answer of a call is the engine's JSON for its options, or the error that names what
// is wrong with them.
TEST(ExcerptsCall, AnswersTheEnginesJsonOrItsError) {
    const std::string c = "x\n// A\n  y\n// B\n";
    // The same layout with # markers, which are found only when a name, a language or a comment
    // option brings in that comment sign.
    const std::string py = "x\n# A\n  y\n# B\n";
    struct Row {
        const char* name;
        // options holds one option per line, separated by line feeds, so a value may contain
        // blanks.
        std::string source, start, end, options;
        bool failed;
        std::string text; // the whole answer, or for a JSON answer a part of it
    };
    const Row rows[] = {
        {"no options", c, "A", "B", "", false,
         "{\"source\": \"the source\", \"start\": \"A\", \"end\": \"B\", \"comments\": [\"//\"], "
         "\"lineno\": 1, \"numbers\": true, \"warnings\": [], \"excerpts\": [{\"line\": 2, "
         "\"lines\": 3, \"closed\": true, \"text\": \"// ...\\n  y\\n// ...\\n\", \"parts\": "
         "[{\"line\": 2, \"lines\": 3, \"text\": \"// ...\\n  y\\n// ...\\n\"}]}]}\n"},
        {"settings as a document writes them", c, "A", "B",
         "--set=dedent=yes\n--set=markers=off\n--set=tab-size=4", false,
         "\"excerpts\": [{\"line\": 3, \"lines\": 1, \"closed\": true, \"text\": \"y\\n\""},
        {"a bad switch", c, "A", "B", "--set=strict=sometimes", true,
         "strict takes yes or no (true or false, on or off, 1 or 0), not 'sometimes'"},
        {"shaped", c, "A", "B", "--dedent\n--no-markers\n--tab-size=4", false,
         "\"excerpts\": [{\"line\": 3, \"lines\": 1, \"closed\": true, \"text\": \"y\\n\""},
        {"the name's comment", py, "A", "B", "--name=a.py", false, "\"comments\": [\"//\", \"#\"]"},
        {"the language's over the name's", py, "A", "B", "--name=a.sql\n--language=python", false,
         "\"comments\": [\"//\", \"#\"]"},
        {"the comment over the language's", c, "A", "B", "--language=python\n--comment=%", false,
         "\"comments\": [\"//\", \"%\"]"},
        {"ranges", c, "A", "B", "--linerange=2", false,
         "\"parts\": [{\"line\": 3, \"lines\": 1, \"text\": \"  y\\n\"}]"},
        {"no excerpt", py, "Z", "B", "--name=a.py\n--no-markers", true,
         "no excerpt between # Z and # B in a.py"},
        {"no excerpt, unnamed", c, "Z", "B", "", true,
         "no excerpt between // Z and // B in the source"},
        {"strict", "// A\nx\n", "A", "B", "--strict\n--name=u.c", true,
         "no end marker // B follows the excerpt of u.c that starts at its line 1: it runs to "
         "the end of the file"},
        {"not strict", "// A\nx\n", "A", "B", "--name=u.c", false, "\"closed\": false"},
        {"a bad tab size", c, "A", "B", "--tab-size=99", true,
         "tabsize takes a number from 1 to 64, not '99'"},
        {"no option", c, "A", "B", "--dedent\nstray", true, "'stray' is no option"},
        {"a line too long", "// A\n" + std::string(70000, 'x') + "\n", "A", "B", "", true,
         std::string(snipcut::tooLongMessage)},
    };
    for (const Row& row : rows) {
        const CallAnswer call = excerptsCall(row.source, row.start, row.end, row.options);
        EXPECT_EQ(call.failed, row.failed) << row.name << ": " << call.text;
        // Errors and the row without options must match in full; the other rows look for a
        // fragment, so they depend only on the fields they name. The name is wrapped in a
        // std::string because comparing two char pointers would compare addresses, not letters.
        if (row.failed || row.name == std::string("no options")) {
            EXPECT_EQ(call.text, row.text) << row.name;
        } else {
            EXPECT_NE(call.text.find(row.text), std::string::npos) << row.name << ": " << call.text;
        }
    }
    // An unknown option is refused as the engine refuses it.
    const CallAnswer unknown = excerptsCall(c, "A", "B", "--nope");
    EXPECT_TRUE(unknown.failed);
    // Only the option's name is required in the message, which leaves the rest of its wording
    // free.
    EXPECT_NE(unknown.text.find("--nope"), std::string::npos) << unknown.text;
}

// A plugin learns from the fence what to cut, in JSON, or the error to fail the page with.
TEST(FenceCall, AnswersWhatTheInfoStringNames) {
    struct Row {
        const char* info;
        bool failed;
        const char* text;
    };
    // In the first row the snipcut attribute and the settings after it are taken out, and title
    // and {2} remain as rest. The title keeps the backslashes it was written with, and JSON then
    // escapes each backslash and quote again, hence the long runs. A fence that names no snipcut
    // is no error: it answers null with failed unset, while a snipcut value with too few words
    // fails and its message repeats the attribute.
    const Row rows[] = {
        {"title=\"a \\\"b\\\"\" snipcut=\"'my dir/a.c' B E\" dedent tabsize=4 {2}", false,
         "{\"source\": \"my dir/a.c\", \"start\": \"B\", \"end\": \"E\", \"settings\": "
         "[\"dedent\", \"tabsize=4\"], \"rest\": \"title=\\\"a \\\\\\\"b\\\\\\\"\\\" {2}\"}\n"},
        {"showLineNumbers", false, "null\n"},
        {"snipcut=\"a.c\"", true,
         "snipcut=\"a.c\": expected snipcut=\"SOURCE START END\", found 1 word"},
    };
    for (const Row& row : rows) {
        const CallAnswer call = fenceCall(row.info);
        EXPECT_EQ(call.failed, row.failed) << row.info;
        EXPECT_EQ(call.text, row.text) << row.info;
    }
}

} // namespace
