#include "report.hpp"

#include <gtest/gtest.h>

using snipcut::Excerpts;

namespace {

TEST(Report, IndexJsonAndNumberedText) {
    struct Row {
        const char* name;
        Excerpts cut;
        std::string index, json, numbered;
    };
    const std::string head = "{\"source\": \"a.c\", \"start\": \"B\", \"end\": \"E\", ";
    const Row rows[] = {
        {"no excerpt",
         {"", "", {}, ""},
         "snipcut-excerpts 1\nend\n",
         head + "\"lineno\": null, \"excerpts\": []}\n",
         ""},
        {"two, the last open",
         {"// ...\nx\n// ...\n// ...\n", "4", {{5, 3, true}, {9, 1, false}}, ""},
         "snipcut-excerpts 1\nexcerpt 5 1 3 1\nexcerpt 9 4 4 0\nend\n",
         head + "\"lineno\": 4, \"excerpts\": [{\"line\": 5, \"lines\": 3, \"closed\": true, "
                "\"text\": \"// ...\\nx\\n// ...\\n\"}, {\"line\": 9, \"lines\": 1, \"closed\": "
                "false, \"text\": \"// ...\\n\"}]}\n",
         "\n\n\n\n// ...\nx\n// ...\n\n// ...\n"},
        {"an excerpt that shows no line",
         {"", "0", {{2, 0, true}}, ""},
         "snipcut-excerpts 1\nexcerpt 2 1 0 1\nend\n",
         head + "\"lineno\": 0, \"excerpts\": [{\"line\": 2, \"lines\": 0, \"closed\": true, "
                "\"text\": \"\"}]}\n",
         ""},
        {"escapes, UTF-8 kept, other bytes replaced",
         {"\"\\\t\r\x01\x7f\xc3\xa9\xe2\x80\xa8\xc3\xed\xa0\x80\xf4\x90\x80\x80\n",
          "0",
          {{1, 1, false}},
          ""},
         "snipcut-excerpts 1\nexcerpt 1 1 1 0\nend\n",
         head + "\"lineno\": 0, \"excerpts\": [{\"line\": 1, \"lines\": 1, \"closed\": false, "
                "\"text\": \"\\\"\\\\\\t\\r\\u0001\\u007f\xc3\xa9\xe2\x80\xa8\\ufffd\\ufffd\\ufffd"
                "\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\n\"}]}\n",
         "\"\\\t\r\x01\x7f\xc3\xa9\xe2\x80\xa8\xc3\xed\xa0\x80\xf4\x90\x80\x80\n"},
        {"a failed cut",
         {"", "", {}, "open a.c: no such file or directory"},
         "snipcut-excerpts 1\nerror open a.c: no such file or directory\nend\n",
         "",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(snipcut::indexText(row.cut), row.index);
        EXPECT_EQ(snipcut::numberedText(row.cut), row.numbered);
        if (!row.json.empty()) {
            EXPECT_EQ(snipcut::jsonText(row.cut, "a.c", "B", "E"), row.json);
        }
    }
}

} // namespace
