#include "scan.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace snipcut;
using testing_helpers::shown;

namespace {

// Where `find` puts the needle, as an offset; npos when absent.
size_t offsetOf(std::string_view haystack, std::string_view needle) {
    const char* hit = findBytes(haystack, needle);
    return hit == nullptr ? std::string_view::npos : static_cast<size_t>(hit - haystack.data());
}

TEST(FindBytes, FindsTheFirstOccurrence) {
    struct FindCase {
        std::string haystack, needle;
    };
    const FindCase cases[] = {
        {"", "// B"},
        {"// B", "// B"},
        {"// ", "// B"},
        {"x// B// B", "// B"},
        {"// b // B", "// B"},
        {"BBBB// B", "// B"},
        {"// BEGINNING // BEGIN", "// BEGIN"},
        {std::string(100, '/') + "// B", "// B"},
        {"abc", ""},
        {std::string("\0\0// \0", 6), std::string("// \0", 4)},
        // Dense false candidates on every pivot byte use up the budget for comparisons.
        {std::string(5000, 'Z') + "ZZZZY", "ZZZZY"},
        {std::string(5000, 'Z'), "ZZZZY"},
        {std::string(3000, 'A') + "B" + std::string(3000, 'A') + "AB",
         std::string(1000, 'A') + "B"},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(offsetOf(c.haystack, c.needle), c.haystack.find(c.needle))
            << shown(c.haystack.substr(0, 60)) << " / " << shown(c.needle.substr(0, 20));
    }
}

TEST(FindBytes, AgreesWithFindOnRandomText) {
    std::mt19937 random(7);
    const std::string alphabet = "// BEGIN\n\r\tz";
    for (int round = 0; round < 3000; ++round) {
        std::string haystack(random() % 300, ' ');
        for (char& c : haystack) {
            c = alphabet[random() % alphabet.size()];
        }
        std::string needle = "// " + std::string(1 + random() % 3, 'B');
        if (round % 2 == 1) {
            needle = haystack.substr(random() % (haystack.size() + 1), random() % 6);
        }
        ASSERT_EQ(offsetOf(haystack, needle), haystack.find(needle))
            << shown(haystack) << " / " << shown(needle);
    }
}

// Both paths, the one this processor takes and the baseline that others take, on every row.
const std::pair<const char*, std::size_t (*)(std::string_view)> counts[] = {
    {"countLineFeeds", countLineFeeds},
    {"countLineFeedsBaseline", countLineFeedsBaseline},
};

TEST(CountLineFeeds, CountsAtEveryLengthAndAlignment) {
    std::string text;
    std::mt19937 random(11);
    for (int i = 0; i < 70000; ++i) {
        text += random() % 3 == 0 ? '\n' : 'x';
    }
    text.replace(1000, 9000, 9000, '\n'); // counters that would wrap past 255
    // Nothing but line feeds fills every byte-wide counter to its limit in each step.
    const std::string feeds(70000, '\n');
    for (auto [name, count] : counts) {
        SCOPED_TRACE(name);
        for (size_t offset = 0; offset < 4; ++offset) {
            for (size_t length :
                 {8063UL, 8064UL, 8065UL, 8192UL, 8288UL, 16384UL, 20959UL, 65535UL}) {
                EXPECT_EQ(count(std::string_view(feeds).substr(offset, length)), length)
                    << "offset " << offset << ", length " << length;
            }
        }
        for (size_t offset = 0; offset < 40; ++offset) {
            for (size_t length : {0UL, 1UL, 15UL, 31UL, 32UL, 33UL, 63UL, 64UL, 65UL, 100UL, 4096UL,
                                  8161UL, 9000UL, 60000UL}) {
                std::string_view piece = std::string_view(text).substr(offset, length);
                ASSERT_EQ(count(piece),
                          static_cast<size_t>(std::count(piece.begin(), piece.end(), '\n')))
                    << "offset " << offset << ", length " << length;
            }
        }
    }
}

// Line feeds only in the first or the last byte of each 32-byte lane block, or at both, over
// more than a full round of steps: a lane lost or added in the sum shows as an exact miss.
TEST(CountLineFeeds, CountsEveryLaneOverLongSources) {
    for (auto [name, count] : counts) {
        SCOPED_TRACE(name);
        for (auto [first, last] : {std::pair{true, false}, {false, true}, {true, true}}) {
            for (size_t length : {8191UL, 8192UL, 8193UL, 8320UL, 12345UL, 40000UL}) {
                std::string text(length, 'x');
                size_t expected = 0;
                for (size_t i = 0; i < length; ++i) {
                    if ((first && i % 32 == 0) || (last && i % 32 == 31)) {
                        text[i] = '\n';
                        ++expected;
                    }
                }
                EXPECT_EQ(count(text), expected)
                    << "first " << first << ", last " << last << ", length " << length;
            }
        }
    }
}

TEST(LastLineFeed, FindsTheLastOne) {
    const std::string cases[] = {"", "abc", "\n", "a\nb", "a\nb\n", "\n\n\nxyz"};
    for (const std::string& s : cases) {
        const char* last = lastLineFeed(s);
        EXPECT_EQ(last == nullptr ? std::string::npos : static_cast<size_t>(last - s.data()),
                  s.rfind('\n'))
            << shown(s);
    }
}

} // namespace
