// A server reads its request file while the client may still be writing it: what it read of
// a request once complete never changes as more bytes come, and reading stays inside them.
//
// Input: any bytes, read as a request file twice, first cut short where the first byte says.
#include "request.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace snipcut;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string_view written = text.substr(0, data[0] % (text.size() + 1));
    size_t at = 0;
    Request early = readRequest(written, at);
    if (at > written.size()) {
        std::abort();
    }
    size_t wholeAt = 0;
    Request later = readRequest(text, wholeAt);
    if (early.complete &&
        (!later.complete || later.whole != early.whole || later.number != early.number ||
         later.words != early.words || wholeAt != at)) {
        std::abort();
    }
    // A whole request is its words, as many as counted.
    if (later.whole && (!later.complete || later.words.size() > text.size())) {
        std::abort();
    }
    return 0;
}
