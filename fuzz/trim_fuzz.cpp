// Trimming agrees with a plain decoder on any bytes.
#include "reference_trim.hpp"
#include "text.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    if (snipcut::trimSpace(input) != testing_helpers::referenceTrim(input)) {
        std::abort();
    }
    return 0;
}
