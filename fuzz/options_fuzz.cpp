// Any argument vector parses into values, a help request or one of the three errors.
#include "options.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arguments are the input split at NUL bytes, as they would arrive in argv.
    std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    for (size_t start = 0; start <= input.size();) {
        size_t end = input.find('\0', start);
        end = end == std::string::npos ? input.size() : end;
        words.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> args;
    for (const std::string& word : words) {
        args.push_back(word.c_str());
    }
    std::string_view start, end, file;
    const snipcut::Option table[] = {
        {"start", "s", &start}, {"end", "e", &end}, {"file", "f", &file}};
    snipcut::ParseResult result = snipcut::parseOptions(args, table);
    switch (result.outcome) {
    case snipcut::ParseOutcome::parsed:
    case snipcut::ParseOutcome::help:
        if (!result.error.empty()) {
            std::abort();
        }
        break;
    case snipcut::ParseOutcome::error: {
        std::string_view error = result.error;
        if (!error.starts_with("bad flag syntax: -") &&
            !error.starts_with("flag provided but not defined: -") &&
            !error.starts_with("flag needs an argument: -")) {
            std::abort();
        }
        break;
    }
    }
    // Every value is one whole argument or the tail of one after an "=".
    for (std::string_view value : {start, end, file}) {
        bool fromArgs = value.empty();
        for (const std::string& word : words) {
            fromArgs = fromArgs || std::string_view(word).ends_with(value);
        }
        if (!fromArgs) {
            std::abort();
        }
    }
    if (snipcut::usage("p", table).empty()) {
        std::abort();
    }
    return 0;
}
