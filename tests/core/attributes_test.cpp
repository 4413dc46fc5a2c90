#include "attributes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// A plugin takes the three words and the settings, and gives the host the rest of the info
// string as written, so that its own attributes (titles, highlighted lines) mean what they did.
TEST(ReadFence, TakesTheWordsAndSettingsAndLeavesTheHostsOwn) {
    struct Row {
        std::string info;
        bool named;
        Words words, settings;
        std::string rest, malformed;
    };
    const Row rows[] = {
        {"snipcut=\"a.c B E\"", true, {"a.c", "B", "E"}, {}, "", ""},
        {"title=\"a.c\" snipcut=\"a.c B E\" dedent {1,3}",
         true,
         {"a.c", "B", "E"},
         {"dedent"},
         "title=\"a.c\" {1,3}",
         ""},
        // Quotes inside the value are the words' own: the value's quote ends it.
        {"snipcut='my dir/a.c' B E'",
         false,
         {},
         {},
         "",
         "snipcut=\"my dir/a.c\": expected snipcut=\"SOURCE START END\", found 2 words"},
        {"snipcut=\"'my dir/a.c' B E\" showLineNumbers",
         true,
         {"my dir/a.c", "B", "E"},
         {},
         "showLineNumbers",
         ""},
        // Settings by any of their names, with and without a value, quoted or not, in order.
        {"snipcut=\"a.c B E\" tab-size=4 markers=\"no\" comment='#' dedent= linerange=2-3,5",
         true,
         {"a.c", "B", "E"},
         {"tab-size=4", "markers=no", "comment=#", "dedent=", "linerange=2-3,5"},
         "",
         ""},
        // A key inside a quoted value is no attribute; blanks between the rest are kept.
        {"title=\"dedent=yes  x\"  snipcut=\"a.c B E\"   mark",
         true,
         {"a.c", "B", "E"},
         {},
         "title=\"dedent=yes  x\"  mark",
         ""},
        // An attribute may follow a quote without a blank, as one may follow a brace.
        {"snipcut=\"a.c B E\"dedent", true, {"a.c", "B", "E"}, {"dedent"}, "", ""},
        {"title=\"a\" dedent", false, {}, {}, "", ""},
        {"", false, {}, {}, "", ""},
        {"snipcutx=\"a.c B E\"", false, {}, {}, "", ""},
        {"snipcut=a.c",
         false,
         {},
         {},
         "",
         "snipcut=\"a.c\": snipcut= takes a quoted value: snipcut=\"SOURCE START END\""},
        {"snipcut=\"a.c B",
         false,
         {},
         {},
         "",
         "snipcut=\"a.c B\": the quote \" of snipcut= is never closed"},
        // A backslash keeps the quote after it in the value, even at the end.
        {"snipcut=\"a.c B E\\\"",
         false,
         {},
         {},
         "",
         "snipcut=\"a.c B E\\\"\": the quote \" of snipcut= is never closed"},
        {"snipcut=\"a.c B\"",
         false,
         {},
         {},
         "",
         "snipcut=\"a.c B\": expected snipcut=\"SOURCE START END\", found 2 words"},
    };
    for (const Row& row : rows) {
        std::string malformed;
        const auto fence = snipcut::readFence(row.info, malformed);
        EXPECT_EQ(malformed, row.malformed) << row.info;
        ASSERT_EQ(fence.has_value(), row.named) << row.info;
        if (fence) {
            EXPECT_EQ(fence->words, row.words) << row.info;
            EXPECT_EQ(fence->settings, row.settings) << row.info;
            EXPECT_EQ(fence->rest, row.rest) << row.info;
        }
    }
}

} // namespace
