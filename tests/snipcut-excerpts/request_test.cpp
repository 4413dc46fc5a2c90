#include "request.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using snipcut::readRequest;
using snipcut::Request;

namespace {

struct RequestCase {
    std::string text;
    bool complete;
    bool whole;
    std::string number;
    std::vector<std::string> words;
};

const RequestCase cases[] = {
    {"snipcut-excerpts request 7\n3\na.c\nA\nB\nend 7\n", true, true, "7", {"a.c", "A", "B"}},
    {"snipcut-excerpts request 8\n0\nend 8\n", true, true, "8", {}},
    // Words are lines as they are: empty, with blanks, with quotes.
    {"snipcut-excerpts request 9\n3\n\n a b \n\"'\nend 9\n", true, true, "9", {"", " a b ", "\"'"}},
    // A word holding a line end shifts the count: complete, not whole, and nothing after it
    // is taken for a word of it.
    {"snipcut-excerpts request 2\n1\na\nb\nend 2\n", true, false, "2", {"a"}},
    {"snipcut-excerpts request 2\nx\na\nend 2\n", true, false, "2", {}},
    {"snipcut-excerpts request 2\n-1\nend 2\n", true, false, "2", {}},
    // "end K" with the wrong number is not the end of this one.
    {"snipcut-excerpts request 3\n0\nend 4\n", false, false, "3", {}},
    {"something else\n", false, false, "", {}},
    {"", false, false, "", {}},
};

TEST(ReadRequest, TakesTheWordsAsCounted) {
    for (const RequestCase& c : cases) {
        Request request = readRequest(c.text);
        EXPECT_EQ(request.complete, c.complete) << c.text;
        EXPECT_EQ(request.whole, c.whole) << c.text;
        EXPECT_EQ(request.number, c.number) << c.text;
        if (c.whole) {
            EXPECT_EQ(request.words, c.words) << c.text;
        }
    }
}

// A client's write may stop anywhere: a request read before its last byte came is not complete,
// however the bytes split, and whole once the rest came.
TEST(ReadRequest, IsIncompleteUntilItsLastLineEnds) {
    for (const RequestCase& c : cases) {
        if (!c.complete) {
            continue;
        }
        for (size_t cut = 0; cut < c.text.size(); ++cut) {
            EXPECT_FALSE(readRequest(c.text.substr(0, cut)).complete)
                << "the first " << cut << " bytes of " << c.text;
        }
        EXPECT_EQ(readRequest(c.text).whole, c.whole) << c.text;
    }
}

TEST(ReadRequest, ReadsOneAfterTheOther) {
    const std::string text = "snipcut-excerpts request 1\n1\nquit\nend 1\n"
                             "snipcut-excerpts request 2\n2\n--tidy\nr\nend 2\n"
                             "snipcut-excerpts request 3\n1\n";
    size_t at = 0;
    Request first = readRequest(text, at);
    Request second = readRequest(text, at);
    EXPECT_EQ(first.words, std::vector<std::string>{"quit"});
    EXPECT_EQ(second.words, (std::vector<std::string>{"--tidy", "r"}));
    EXPECT_TRUE(second.whole);
    EXPECT_FALSE(readRequest(text, at).complete);
    EXPECT_EQ(at, text.size());
}

} // namespace
