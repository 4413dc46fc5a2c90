#include "text.hpp"

#include "helpers.hpp"
#include "reference_trim.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using snipcut::trimSpace;
using testing_helpers::shown;

namespace {

// Every character with the Unicode White_Space property, in UTF-8.
const std::vector<std::string> whiteSpace = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82",
    "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88",
    "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f",
    "\xe3\x80\x80",
};

TEST(TrimSpace, RemovesEveryWhiteSpaceCharacterFromEitherEnd) {
    for (const std::string& space : whiteSpace) {
        SCOPED_TRACE(shown(space));
        EXPECT_EQ(trimSpace(space + "// x"), "// x");
        EXPECT_EQ(trimSpace("// x" + space), "// x");
        EXPECT_EQ(trimSpace(space + space + "a" + space + "b" + space), "a" + space + "b");
        EXPECT_EQ(trimSpace(space), "");
    }
}

struct TrimCase {
    std::string input;
    std::string trimmed;
};

TEST(TrimSpace, StopsAtCharactersThatAreNoWhiteSpace) {
    const TrimCase cases[] = {
        {"", ""},
        {"  \t ", ""},
        {"// BEGIN", "// BEGIN"},
        {"\t  // BEGIN  \r", "// BEGIN"},
        // Near misses: look like spaces but are not White_Space.
        {"\xe2\x80\x8b// x", "\xe2\x80\x8b// x"},                         // U+200B zero width space
        {"\xef\xbb\xbf// x", "\xef\xbb\xbf// x"},                         // U+FEFF byte order mark
        {"\xe1\xa0\x8e// x\xe1\xa0\x8e", "\xe1\xa0\x8e// x\xe1\xa0\x8e"}, // U+180E
        {"\xe2\x80\x8b", "\xe2\x80\x8b"},
        // The bytes next to the ASCII white space are none.
        {"\x08// x\x08", "\x08// x\x08"},
        {"\x0e// x\x0e", "\x0e// x\x0e"},
        {"\x1f// x\x1f", "\x1f// x\x1f"},
        {"\x7f// x\x7f", "\x7f// x\x7f"},
        {"\x21// x\x21", "\x21// x\x21"},
        // Four bytes at the end that hold a space, but not as their whole.
        {"// B\xe2\x80\x80\x80", "// B\xe2\x80\x80\x80"},
        {"// B\t\xe2\x80\x89\xe2\x80\x8b", "// B\t\xe2\x80\x89\xe2\x80\x8b"},
        {"\x80\xe2\x80\x80// B", "\x80\xe2\x80\x80// B"},
        // Lone bytes of the two-byte spaces are malformed, hence no space.
        {"\xa0// x", "\xa0// x"},
        {"// x\xa0", "// x\xa0"},
        {"\x85// x", "\x85// x"},
        {"// x\x85", "// x\x85"},
        {" \xc2// x\xc2 ", "\xc2// x\xc2"},
        // Truncated three-byte spaces.
        {"\xe2\x80// x", "\xe2\x80// x"},
        {"// x\xe2\x80", "// x\xe2\x80"},
        {"// x\x80\x80", "// x\x80\x80"},
        // Overlong and surrogate forms decode to nothing.
        {"\xc0\xa0// x\xc0\xa0", "\xc0\xa0// x\xc0\xa0"},
        {"\xe0\x80\xa0// x\xe0\x80\xa0", "\xe0\x80\xa0// x\xe0\x80\xa0"},
        {"\xc1\x85// x", "\xc1\x85// x"},
        // A well-formed space right after a malformed byte still trims from the right.
        {"// x\xe2\xc2\xa0", "// x\xe2"},
        {"// x\xf0\xe2\x80\x80", "// x\xf0"},
        // Trimming stops at the first malformed byte, even with spaces behind it.
        {" \xff \xc2\xa0x", "\xff \xc2\xa0x"},
        {"x\xc2\xa0 \xff ", "x\xc2\xa0 \xff"},
        {"\xc2\xa0\xe2\x80", "\xe2\x80"},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(trimSpace(c.input), c.trimmed) << shown(c.input);
    }
}

TEST(TrimSpace, AgreesWithAPlainDecoderOnShortByteStrings) {
    // Bytes that make up the white-space encodings, their neighbours, and bytes that are
    // never well-formed.
    const unsigned char bytes[] = {0x09, 0x0d, 0x20, 0x41, 0x80, 0x81, 0x84, 0x85, 0x86, 0x8a,
                                   0x8b, 0x9a, 0x9f, 0xa0, 0xa8, 0xaf, 0xbf, 0xc0, 0xc2, 0xdf,
                                   0xe0, 0xe1, 0xe2, 0xe3, 0xed, 0xef, 0xf0, 0xf4, 0xf8, 0xff};
    std::string s;
    for (unsigned char a : bytes) {
        for (unsigned char b : bytes) {
            for (unsigned char c : bytes) {
                for (const char* frame : {"", "x"}) {
                    s = frame;
                    s += static_cast<char>(a);
                    s += static_cast<char>(b);
                    s += static_cast<char>(c);
                    std::string back = std::string(1, static_cast<char>(c)) + frame;
                    ASSERT_EQ(trimSpace(s), testing_helpers::referenceTrim(s)) << shown(s);
                    ASSERT_EQ(trimSpace(back), testing_helpers::referenceTrim(back)) << shown(back);
                }
            }
        }
    }
}

} // namespace

namespace {

// Each multi-byte white space with one byte moved to its neighbour below or above: the edges
// of every range that trimming must take or leave, at the start and at the end of a line.
TEST(TrimSpace, EachByteOfEachWideSpaceHasExactEdges) {
    const char* wide[] = {"\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80",
                          "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf",
                          "\xe2\x81\x9f", "\xe3\x80\x80"};
    for (std::string space : wide) {
        for (size_t at = 0; at < space.size(); ++at) {
            for (int step : {-1, 1}) {
                std::string moved = space;
                moved[at] = static_cast<char>(static_cast<unsigned char>(moved[at]) + step);
                for (const std::string& line : {moved + "// x", "// x" + moved,
                                                space + moved + "// x", "// x" + moved + space}) {
                    ASSERT_EQ(trimSpace(line), testing_helpers::referenceTrim(line)) << shown(line);
                }
            }
        }
    }
}

} // namespace

namespace {

// Latin-1 is the first 256 code points; windows-1252 differs from it in 0x80 to 0x9F only,
// where five bytes are undefined.
TEST(Utf8FromSingleBytes, Latin1AndWindows1252) {
    struct Row {
        std::string bytes;
        bool cp1252;
        std::string utf8;
    };
    const Row rows[] = {
        {"a\t~", false, "a\t~"},
        {"\xe9\xff\xa0", false, "\xc3\xa9\xc3\xbf\xc2\xa0"},
        {"\x80\x9f", false, "\xc2\x80\xc2\x9f"},
        {"\x80\x8a\x9f\xe9", true, "\xe2\x82\xac\xc5\xa0\xc5\xb8\xc3\xa9"},
        {"\x81\x8d\x8f\x90\x9d", true,
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(shown(snipcut::utf8FromSingleBytes(row.bytes, row.cp1252)), shown(row.utf8));
    }
}

} // namespace
