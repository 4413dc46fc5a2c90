// Cutting from an indexed source file gives what cutting from its bytes gives, and what
// cutting the file as it is read gives, on any source and words: the index only narrows what
// the cut reads.
//
// Input: the start word, a line feed, the end word, a line feed, then the source; the length
// of the start word chooses the comments that mark: `//` alone, with `#`, or with `<!-- -->`.
#include "source.hpp"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace snipcut;

namespace {

// The file each input's source is written to, made once.
const std::string& sourcePath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/snipcut-excerpt-fuzz-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t first = input.find('\n');
    size_t second = first == std::string_view::npos ? first : input.find('\n', first + 1);
    if (second == std::string_view::npos) {
        return 0;
    }
    std::string_view start = input.substr(0, first);
    std::string_view end = input.substr(first + 1, second - first - 1);
    std::string_view source = input.substr(second + 1);
    int fd = open(sourcePath().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || write(fd, source.data(), source.size()) != static_cast<ssize_t>(source.size())) {
        std::abort();
    }
    close(fd);
    const std::vector<Comment> choices[] = {
        {{"//", ""}}, {{"//", ""}, {"#", ""}}, {{"//", ""}, {"<!--", "-->"}}};
    const std::vector<Comment>& comments = choices[start.size() % 3];
    Excerpts want = cutExcerpts(source, start, end, comments);
    Excerpts got = cutExcerpts(indexSource(sourcePath(), comments), start, end);
    Excerpts read = cutSourceFile(sourcePath(), start, end, comments);
    bool sameSpans = got.spans.size() == want.spans.size();
    for (size_t i = 0; sameSpans && i < got.spans.size(); ++i) {
        sameSpans = got.spans[i].line == want.spans[i].line &&
                    got.spans[i].lines == want.spans[i].lines &&
                    got.spans[i].closed == want.spans[i].closed;
    }
    if (got.text != want.text || got.lineno != want.lineno || got.error != want.error ||
        !sameSpans || read.text != want.text || read.error != want.error) {
        std::abort();
    }
    return 0;
}
