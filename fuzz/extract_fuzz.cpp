// The extraction gives what its plain line-by-line statement gives, on any source and markers.
//
// Input: the start word, a line feed, the end word, a line feed, one byte for the read size,
// then the source.
#include "extract.hpp"
#include "scripted_read.hpp"
#include "text.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace snipcut;

namespace {

// What one extraction leaves behind; the defaulted comparison covers both texts and the reader's
// error, so a run that stops for another reason also counts as a difference.
struct Result {
    std::string snippet, lineno;
    int error = 0;
    bool operator==(const Result&) const = default;
};

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, since that text can hold `from` again: with "//
    // ." replaced by "// ...", resuming at the same place would never end. `from` must not be
    // empty, which the "// " prefix of both markers ensures.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// The extraction as its rules read, one line at a time.
Result plainExtraction(LineReader& reader, const std::string& start, const std::string& end) {
    Result r;
    for (bool first = true;; first = false) {
        std::int64_t count = 0;
        bool found = false;
        // `!found` is tested before nextLine, so the marker line is still in reader.line when the
        // loop ends.
        while (!found && nextLine(reader)) {
            found = trimSpace(reader.line) == start;
            count += found ? 0 : 1;
        }
        if (!found) {
            break;
        }
        // Later rounds count too, but only the first start marker's count is kept. For "a\nb\n//
        // S\n" and the marker "// S" it is 2; without a start marker lineno stays empty.
        if (first) {
            r.lineno = std::to_string(count);
        }
        r.snippet += replaceAll(std::string(reader.line), start, "// ...") + "\n";
        // An excerpt without an end marker runs until the reader stops. A start marker met in here
        // is copied unchanged.
        while (nextLine(reader)) {
            if (trimSpace(reader.line) == end) {
                r.snippet += replaceAll(std::string(reader.line), end, "// ...") + "\n";
                break;
            }
            r.snippet += std::string(reader.line) + "\n";
        }
    }
    r.error = reader.error;
    return r;
}

// Seeking to the end gives the size, and pread then reads from offset 0 wherever the file position
// stands.
std::string contents(int fd) {
    std::string bytes(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
    if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        std::abort();
    }
    return bytes;
}

// Cuts the source into reads of `chunk` bytes, the last one possibly shorter. `chunk` must be at
// least 1 or the loop would not advance.
testing_helpers::Script chunked(const std::string& source, size_t chunk) {
    testing_helpers::Script script;
    for (size_t at = 0; at < source.size(); at += chunk) {
        script.steps.push_back({source.substr(at, chunk)});
    }
    return script;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t firstFeed = input.find('\n');
    size_t secondFeed =
        firstFeed == std::string::npos ? firstFeed : input.find('\n', firstFeed + 1);
    // Besides both line feeds there must be a byte for the read size; the source after it may be
    // empty.
    if (secondFeed == std::string::npos || secondFeed + 1 >= input.size()) {
        return 0;
    }
    std::string start = "// " + input.substr(0, firstFeed);
    std::string end = "// " + input.substr(firstFeed + 1, secondFeed - firstFeed - 1);
    // Adding 1 keeps the size above zero: byte 0 gives reads of 1 byte, byte 255 gives 16321.
    size_t chunk = 1 + static_cast<unsigned char>(input[secondFeed + 1]) * 64;
    std::string source = input.substr(secondFeed + 2);
    if (!source.empty() && source[0] == 'L') {
        source.insert(1, 66000, ' '); // reach the line limit now and then
    }

    testing_helpers::Script plainScript = chunked(source, chunk);
    // The scripted reads find their script through this one shared pointer, so the plain run has
    // to finish before the pointer moves on to the second script.
    testing_helpers::currentScript() = &plainScript;
    LineReader plainReader;
    plainReader.readBytes = testing_helpers::scriptedRead;
    Result expected = plainExtraction(plainReader, start, end);

    testing_helpers::Script script = chunked(source, chunk);
    testing_helpers::currentScript() = &script;
    LineReader reader;
    reader.readBytes = testing_helpers::scriptedRead;
    int code = memfd_create("code.snippet", 0);
    int lines = memfd_create("code.lineno", 0);
    FileError failed =
        extractSnippets(reader, start, end, {code, "code.snippet"}, {lines, "code.lineno"});
    Result got{contents(code), contents(lines), reader.error};
    close(code);
    close(lines);
    // The script is a local variable, so the shared pointer must not outlast this call.
    testing_helpers::currentScript() = nullptr;

    if (failed || !(got == expected) || script.readAfterEnd) {
        std::abort();
    }
    // A snippet is made of whole lines, even when the source's last line has no feed.
    if (!got.snippet.empty() && got.snippet.back() != '\n') {
        std::abort();
    }
    if (got.lineno.find_first_not_of("0123456789") != std::string::npos) {
        std::abort();
    }
    return 0;
}
