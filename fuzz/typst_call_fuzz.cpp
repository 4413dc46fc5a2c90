// The Typst plugin's call, on any options, words and source: it answers the engine's JSON, in
// well-formed UTF-8 and whole, or a message; nothing else, and never a crash.
//
// Input: the options (a line each), a NUL byte, the start word, a line feed, the end word, a
// line feed, then the source.
#include "call.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    size_t first = nul == std::string_view::npos ? nul : input.find('\n', nul + 1);
    size_t second = first == std::string_view::npos ? first : input.find('\n', first + 1);
    if (second == std::string_view::npos) {
        return 0;
    }
    const snipcut::CallAnswer call =
        snipcut::excerptsCall(input.substr(second + 1), input.substr(nul + 1, first - nul - 1),
                              input.substr(first + 1, second - first - 1), input.substr(0, nul));
    if (call.text.empty()) {
        std::abort();
    }
    if (!call.failed) {
        std::string_view json = call.text;
        if (!json.starts_with("{\"source\": ") || !json.ends_with("]}\n")) {
            std::abort();
        }
        // Every byte above 0x7F belongs to a well-formed sequence: a lead, then its
        // continuation bytes.
        for (size_t i = 0; i < json.size();) {
            auto lead = static_cast<unsigned char>(json[i]);
            size_t length = lead < 0x80    ? 1
                            : lead >= 0xF0 ? 4
                            : lead >= 0xE0 ? 3
                            : lead >= 0xC2 ? 2
                                           : 0;
            if (length == 0 || i + length > json.size()) {
                std::abort();
            }
            for (size_t k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(json[i + k]) & 0xC0) != 0x80) {
                    std::abort();
                }
            }
            i += length;
        }
    }
    return 0;
}
