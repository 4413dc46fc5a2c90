// Any document: every fenced block cmark finds lies inside it, in order, and a document that
// snipcut-md brought up to date is current when read again.
//
// Input: a source, a NUL byte, then the document (which names the source as s.c); without a
// NUL, all of it is the document, and s.c holds a few lines with markers.
#include "markdown.hpp"
#include "mdupdate.hpp"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace snipcut;

namespace {

// The directory each input's source is written to, made once.
const std::string& sourceDir() {
    static const std::string dir = [] {
        std::string pattern = "/tmp/snipcut-markdown-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return dir;
}

void writeSource(std::string_view source) {
    int fd = open((sourceDir() + "/s.c").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, source.data(), source.size()) != static_cast<ssize_t>(source.size())) {
        std::abort();
    }
    close(fd);
}

bool inside(std::string_view part, std::string_view doc) {
    return part.empty() ||
           (part.data() >= doc.data() && part.data() + part.size() <= doc.data() + doc.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    std::string_view doc = nul == std::string_view::npos ? input : input.substr(nul + 1);
    writeSource(nul == std::string_view::npos ? "a\n// A\n  x\n// B\nb\n" : input.substr(0, nul));

    int lastLine = 0;
    forEachFencedBlock(doc, [&](FencedBlock& block) {
        if (block.line <= lastLine || block.endLine < block.line || !inside(block.opening, doc) ||
            !inside(block.closing, doc) || !inside(block.previous, doc) ||
            !inside(block.previousRun, doc)) {
            std::abort();
        }
        lastLine = block.line;
    });

    Updated once = updateDocument(doc, sourceDir());
    if (!once.errors.empty()) {
        return 0;
    }
    Updated twice = updateDocument(once.rewritten ? once.text : doc, sourceDir());
    if (!twice.errors.empty() || !twice.stale.empty() || twice.rewritten) {
        std::abort();
    }
    return 0;
}
