// The engine as a Typst plugin: pure functions over bytes, called by Typst's plugin protocol.
// Each export takes the lengths of its arguments, which the host then writes into a buffer,
// and answers 0 and its result, or 1 and a message that Typst shows as the call's error.
#include "call.hpp"

#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
__attribute__((import_module("typst_env"),
               import_name("wasm_minimal_protocol_write_args_to_buffer"))) void
writeArgsToBuffer(std::uint8_t* buffer);
__attribute__((import_module("typst_env"),
               import_name("wasm_minimal_protocol_send_result_to_host"))) void
sendResultToHost(const std::uint8_t* bytes, std::size_t length);
}

namespace {

// The host's arguments, in one buffer that views each of them.
struct Arguments {
    std::string bytes;
    std::vector<std::string_view> values;
};

Arguments receive(std::initializer_list<std::size_t> lengths) {
    Arguments args;
    const std::size_t total = std::accumulate(lengths.begin(), lengths.end(), std::size_t{0});
    args.bytes.resize(total);
    writeArgsToBuffer(reinterpret_cast<std::uint8_t*>(args.bytes.data()));
    std::string_view rest = args.bytes;
    for (std::size_t length : lengths) {
        args.values.push_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return args;
}

std::int32_t answer(std::string_view text, std::int32_t status) {
    sendResultToHost(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return status;
}

} // namespace

extern "C" {

/// snipcut::excerptsCall, its four arguments as the host gives them.
__attribute__((export_name("excerpts"))) std::int32_t excerpts(std::size_t sourceLength,
                                                               std::size_t startLength,
                                                               std::size_t endLength,
                                                               std::size_t optionsLength) {
    Arguments args = receive({sourceLength, startLength, endLength, optionsLength});
    const snipcut::CallAnswer call =
        snipcut::excerptsCall(args.values[0], args.values[1], args.values[2], args.values[3]);
    return answer(call.text, call.failed ? 1 : 0);
}

/// snipcut::fenceCall, for the site generators' plugins.
__attribute__((export_name("fence"))) std::int32_t fence(std::size_t infoLength) {
    Arguments args = receive({infoLength});
    const snipcut::CallAnswer call = snipcut::fenceCall(args.values[0]);
    return answer(call.text, call.failed ? 1 : 0);
}
}
