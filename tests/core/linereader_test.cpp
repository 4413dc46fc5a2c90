/*
 * Checks how a LineReader splits bytes into lines, whatever sizes its reads come in and however
 * they end. readAll drains a reader into a Reading; the tests feed it through a pipe, a regular
 * file or a script of planned reads, and one table of inputs serves both pipe and file. The last
 * test holds the bulk search nextLineContaining against a plain loop over nextLine and demands the
 * same lines, counts and error.
 */
#include "linereader.hpp"

#include "helpers.hpp"
#include "scripted_read.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using snipcut::LineReader;
using snipcut::maxLineRoom;
using snipcut::nextLine;
using snipcut::tooLongError;
using testing_helpers::shown;

namespace {

// What a reader made of its input: the lines up to the first false, the error, and the lines
// that later calls still produced.
struct Reading {
    std::vector<std::string> lines;
    int error = 0;
    std::vector<std::string> after;

    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& r) {
    auto list = [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            out << " [" << (line.size() > 40 ? std::to_string(line.size()) + " bytes" : shown(line))
                << "]";
        }
    };
    list(r.lines);
    out << " error " << r.error << " after";
    list(r.after);
    return out;
}

// The error is saved before the extra calls, so it is the one that came with the first false. Four
// extra calls show that a finished reader stays finished, and that the first bytes of a too-long
// line come out once and not again.
Reading readAll(LineReader& reader) {
    Reading r;
    while (nextLine(reader)) {
        r.lines.emplace_back(reader.line);
    }
    r.error = reader.error;
    for (int call = 0; call < 4; ++call) {
        if (nextLine(reader)) {
            r.after.emplace_back(reader.line);
        }
    }
    return r;
}

Reading readAll(int fd) {
    LineReader reader;
    reader.fd = fd;
    return readAll(reader);
}

// Feeds `input` through a pipe in writes of `chunk` bytes, so reads come back short.
Reading readThroughPipe(const std::string& input, size_t chunk) {
    // The writer needs its own thread: an input larger than the pipe's capacity blocks write until
    // someone reads. The caller must have SIGPIPE ignored, or a write after the reader has gone
    // would end the process instead of failing.
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        // A reader that stops early closes its end; the writer then just stops.
        for (size_t at = 0; at < input.size(); at += chunk) {
            size_t length = std::min(chunk, input.size() - at);
            if (write(fds[1], input.data() + at, length) != static_cast<ssize_t>(length)) {
                break;
            }
        }
        close(fds[1]);
    });
    Reading r = readAll(fds[0]);
    // Closed before the join: a writer blocked on a full pipe fails once the read end is gone,
    // while joining first would wait for it forever.
    close(fds[0]);
    writer.join();
    return r;
}

struct ReaderCase {
    const char* name;
    std::string input;
    Reading expected;
};

std::string xs(size_t n) {
    return std::string(n, 'x');
}

Reading ended(std::vector<std::string> lines) {
    return {std::move(lines), 0, {}};
}

// A too-long line stops reading; one more call still yields its first bytes.
Reading tooLong(std::vector<std::string> lines, std::string cut) {
    return {std::move(lines), tooLongError, {std::move(cut)}};
}

// A line must fit maxLineRoom bytes together with its line feed, so maxLineRoom - 1 is the longest
// content, with or without a final line feed. A carriage return takes room too: maxLineRoom - 2
// bytes with "\r\n" pass, one more is too long, although the return is then dropped from the cut
// line. Explicit lengths keep the zero byte in the "bytes are bytes" row.
const ReaderCase cases[] = {
    {"empty input", "", ended({})},
    {"unterminated line", "a", ended({"a"})},
    {"terminated line", "a\n", ended({"a"})},
    {"final line feed starts no empty line", "a\nb\n", ended({"a", "b"})},
    {"empty lines", "\n\na\n\n", ended({"", "", "a", ""})},
    {"crlf", "a\r\nb\r\n", ended({"a", "b"})},
    {"second carriage return stays", "a\r\r\n", ended({"a\r"})},
    {"final carriage return of an unterminated line", "a\nb\r", ended({"a", "b"})},
    {"lone carriage return line", "\r", ended({""})},
    {"inner carriage return stays", "a\rb\n\rc\n", ended({"a\rb", "\rc"})},
    {"bytes are bytes", std::string("\0\xff\n\x80", 4), ended({std::string("\0\xff", 2), "\x80"})},
    {"longest line", xs(maxLineRoom - 1) + "\n", ended({xs(maxLineRoom - 1)})},
    {"longest line with crlf", xs(maxLineRoom - 2) + "\r\nz", ended({xs(maxLineRoom - 2), "z"})},
    {"longest unterminated line", "a\n" + xs(maxLineRoom - 1), ended({"a", xs(maxLineRoom - 1)})},
    {"longest unterminated line with carriage return", xs(maxLineRoom - 2) + "\r",
     ended({xs(maxLineRoom - 2)})},
    {"line one byte too long", "a\n" + xs(maxLineRoom) + "\nb\n", tooLong({"a"}, xs(maxLineRoom))},
    {"crlf line one byte too long", xs(maxLineRoom - 1) + "\r\nb\n",
     tooLong({}, xs(maxLineRoom - 1))},
    {"unterminated line too long", xs(maxLineRoom), tooLong({}, xs(maxLineRoom))},
    {"unterminated line with carriage return too long", xs(maxLineRoom - 1) + "\r",
     tooLong({}, xs(maxLineRoom - 1))},
    {"far too long", "a\nb\n" + xs(3 * maxLineRoom) + "\n", tooLong({"a", "b"}, xs(maxLineRoom))},
    {"many lines across buffer refills",
     [] {
         // These lines take 20 + 270 + 3600 + 10000 = 13890 bytes, more than three times the
         // reader's first 4096, so some lines are split across refills.
         std::string s;
         for (int i = 0; i < 3000; ++i) {
             s += std::to_string(i) + "\n";
         }
         return s;
     }(),
     [] {
         Reading r;
         for (int i = 0; i < 3000; ++i) {
             r.lines.push_back(std::to_string(i));
         }
         return r;
     }()},
};

TEST(LineReader, SplitsLinesWhateverTheReadSizes) {
    signal(SIGPIPE, SIG_IGN);
    for (const ReaderCase& c : cases) {
        for (size_t chunk : {size_t{1}, size_t{7}, size_t{4095}, size_t{1} << 20}) {
            if (chunk == 1 && c.input.size() > 20000) {
                continue; // byte by byte adds nothing for long lines but time
            }
            EXPECT_EQ(readThroughPipe(c.input, chunk), c.expected)
                << c.name << ", writes of " << chunk;
        }
    }
}

TEST(LineReader, ReadsARegularFile) {
    testing_helpers::TempDir dir;
    for (const ReaderCase& c : cases) {
        testing_helpers::writeFile(dir / "source", c.input);
        int fd = open((dir / "source").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(readAll(fd), c.expected) << c.name;
        close(fd);
    }
}

// Capacity starts at 4096 and doubles until a line and its line feed fit: 4095 + 1 still fits,
// 4096 + 1 needs 8192, and 65535 + 1 fills the largest, 65536.
TEST(LineReader, GrowsItsBufferOnlyForLongLines) {
    struct GrowthCase {
        size_t lineLength;
        size_t capacity;
    };
    const GrowthCase growth[] = {
        {0, 4096}, {80, 4096}, {4095, 4096}, {4096, 8192}, {20000, 32768}, {65535, 65536},
    };
    testing_helpers::TempDir dir;
    for (const GrowthCase& g : growth) {
        std::string input;
        // The 2200 bytes of short lines make the long line start inside the buffer. A line of 4095
        // bytes then fits into 4096 only if the room of lines already taken is used again.
        for (int i = 0; i < 200; ++i) {
            input += "short line\n";
        }
        input += xs(g.lineLength) + "\n";
        testing_helpers::writeFile(dir / "source", input + input);
        LineReader reader;
        reader.fd = open((dir / "source").c_str(), O_RDONLY);
        while (nextLine(reader)) {
        }
        EXPECT_EQ(reader.error, 0);
        EXPECT_EQ(reader.capacity, g.capacity) << "line of " << g.lineLength;
        close(reader.fd);
    }
}

TEST(LineReader, KeepsTheErrorThatStoppedReading) {
    testing_helpers::TempDir dir;
    // A directory can be opened for reading, but a read from it fails with EISDIR, so the failure
    // comes from the first read and not from open.
    int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readAll(fd), (Reading{{}, EISDIR, {}}));
    close(fd);
}

TEST(LineReader, DeliversTheRestAsALineWhenAReadFails) {
    // An empty non-blocking pipe fails the read with EAGAIN after the bytes that were there.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    ASSERT_EQ(write(fds[1], "a\nb\r", 4), 4);
    EXPECT_EQ(readAll(fds[0]), (Reading{{"a", "b"}, EAGAIN, {}}));
    close(fds[0]);
    // Kept open until the reader is done: closed earlier, the pipe would report the end of input
    // and the error would be 0 instead of EAGAIN.
    close(fds[1]);
}

TEST(LineReader, FollowsEveryPlannedRead) {
    using testing_helpers::Step;
    struct ScriptCase {
        const char* name;
        std::vector<Step> steps;
        Reading expected;
    };
    // EINTR is retried and leaves no trace, so "b" and "c" join into one line. The other errors
    // end reading for good: "never read" must turn up neither in the lines nor after. A too-long
    // line ends it with its own error, not with the EIO planned behind it.
    const ScriptCase cases[] = {
        {"interrupted reads are retried",
         {{"a\nb"}, {"", EINTR}, {"c\n"}, {"", EINTR}},
         ended({"a", "bc"})},
        {"a failure mid-line delivers the rest",
         {{"a\nb\r"}, {"", EIO}, {"never read\n"}},
         {{"a", "b"}, EIO, {}}},
        {"a failure after a line feed", {{"a\n"}, {"", EIO}}, {{"a"}, EIO, {}}},
        {"a failure at once", {{"", ENXIO}}, {{}, ENXIO, {}}},
        {"one byte at a time",
         {{"a"}, {"\r"}, {"\n"}, {"\r"}, {"\r"}, {"\n"}, {"b"}},
         ended({"a", "\r", "b"})},
        {"a too-long line stops reading before the failure",
         {{xs(maxLineRoom)}, {"", EIO}},
         tooLong({}, xs(maxLineRoom))},
    };
    for (const ScriptCase& c : cases) {
        testing_helpers::Script script{c.steps};
        // The script is a local of the loop body, so this pointer is set anew in each round and
        // cleared after the loop.
        testing_helpers::currentScript() = &script;
        LineReader reader;
        reader.readBytes = testing_helpers::scriptedRead;
        EXPECT_EQ(readAll(reader), c.expected) << c.name;
        EXPECT_FALSE(script.readAfterEnd) << c.name;
    }
    testing_helpers::currentScript() = nullptr;
}

// What calling nextLine until a line contains the needle yields, the reference for the
// bulk search: each such line with the count of lines passed over before it.
struct Found {
    std::vector<std::pair<std::int64_t, std::string>> lines;
    int error = 0;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
    for (const auto& [passed, line] : f.lines) {
        out << " " << passed << ":[" << shown(line.substr(0, 40)) << "]";
    }
    return out << " error " << f.error;
}

// Runs one way of searching over an input. `next` returns whether it found a line and adds the
// lines it rejected to `passed`, which starts at 0 for each call.
template <typename Next> Found search(const std::string& input, Next next) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        for (size_t at = 0; at < input.size(); at += 1000) {
            size_t length = std::min<size_t>(1000, input.size() - at);
            if (write(fds[1], input.data() + at, length) != static_cast<ssize_t>(length)) {
                break;
            }
        }
        close(fds[1]);
    });
    LineReader reader;
    reader.fd = fds[0];
    Found found;
    // Keep asking after the first false, as the search does after a too-long line.
    for (int falses = 0; falses < 2;) {
        std::int64_t passed = 0;
        if (next(reader, passed)) {
            found.lines.emplace_back(passed, std::string(reader.line));
        } else {
            // A failed search is recorded with its count too, so both ways must agree on the lines
            // passed over before giving up. reader.line is left out, as there is no match to
            // compare.
            found.lines.emplace_back(passed, "(none)");
            ++falses;
        }
    }
    found.error = reader.error;
    close(fds[0]);
    writer.join();
    return found;
}

TEST(NextLineContaining, PassesOverTheLinesThatNextLineWouldReject) {
    signal(SIGPIPE, SIG_IGN);
    std::mt19937 random(3);
    const std::string pieces[] = {"// B", "// ", "B",  "x",  " ",   "\t",
                                  "\r",   "\n",  "\n", "\n", "\r\n"};
    // The last two rows sit at the limit. With maxLineRoom - 4 filler bytes the unterminated line
    // is too long by one, yet its cut still holds all of "// B"; with maxLineRoom - 3 the cut ends
    // in "// " and the needle is gone.
    std::vector<std::string> inputs = {
        "",
        "// B",
        "a\n// B\n",
        "a\nb\nc",
        "// B\r",
        "x\n" + xs(maxLineRoom) + "// B\nz\n// B\n",
        "x\n// B" + xs(maxLineRoom) + "\n// B\n",
        xs(maxLineRoom - 1) + "\n// B\n" + xs(maxLineRoom - 5) + "// B\n",
        xs(maxLineRoom - 4) + "// B",
        xs(maxLineRoom - 3) + "// B",
    };
    for (int round = 0; round < 300; ++round) {
        std::string input;
        size_t count = random() % 40;
        for (size_t i = 0; i < count; ++i) {
            input += pieces[random() % std::size(pieces)];
            if (random() % 50 == 0) {
                input += xs(random() % (maxLineRoom + 100));
            }
        }
        inputs.push_back(input);
    }
    // No line contains a line feed, and a cut line has at most maxLineRoom bytes, so the last
    // three needles must pass over everything. A search through raw bytes could find "\n" or "//
    // B\nx" across a line end and be wrong.
    for (const std::string& needle :
         std::vector<std::string>{"// B", "B", "\n", "// B\nx", xs(maxLineRoom + 1)}) {
        for (const std::string& input : inputs) {
            Found expected = search(input, [&](LineReader& reader, std::int64_t& passed) {
                while (nextLine(reader)) {
                    if (reader.line.find(needle) != std::string_view::npos) {
                        return true;
                    }
                    ++passed;
                }
                return false;
            });
            Found bulk = search(input, [&](LineReader& reader, std::int64_t& passed) {
                return nextLineContaining(reader, needle, passed);
            });
            ASSERT_EQ(bulk, expected)
                << shown(input.substr(0, 200)) << " / " << shown(needle.substr(0, 20));
        }
    }
}

} // namespace
