// The engine as a Typst plugin: pure functions over bytes, called by Typst's plugin protocol.
// Each export takes the lengths of its arguments, which the host then writes into a buffer,
// and answers 0 and its result, or 1 and a message that Typst shows as the call's error.
#include "comments.hpp"
#include "excerpt.hpp"
#include "options.hpp"
#include "report.hpp"
#include "settings.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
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

using namespace snipcut;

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

// The options beyond the cut's own that a plugin call takes, a line each.
struct Given {
    CutGiven cut;
    std::optional<std::string> name, language;
};

std::string readOptions(std::string_view lines, Given& given, CutSettings& settings) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < lines.size();) {
        std::size_t end = std::min(lines.find('\n', at), lines.size());
        words.emplace_back(lines.substr(at, end - at));
        at = end + 1;
    }
    const std::array<LongOption, cutOptionCount> cut = cutOptionTable(given.cut);
    std::vector<LongOption> table(cut.begin(), cut.end());
    table.push_back({"--name", "NAME", "", nullptr, &given.name});
    table.push_back({"--language", "LANGUAGE", "", nullptr, &given.language});
    LongParse parse = parseLongOptions(words, table);
    if (!parse.error.empty()) {
        return parse.error;
    }
    if (!parse.words.empty()) {
        return "'" + parse.words.front() + "' is no option";
    }
    return readCutSettings(given.cut, settings);
}

} // namespace

extern "C" {

/// The excerpts of SOURCE between the marker lines of START and END, as snipcut-excerpts
/// prints them in JSON. OPTIONS are that program's options for a cut, one a line
/// ("--dedent", "--tab-size=4", "--comment=#"), and two of its own: --name NAME, the source's
/// name (its comments, and what messages call it), and --language LANGUAGE, the comments of
/// that language. A source without an excerpt is an error.
__attribute__((export_name("excerpts"))) std::int32_t excerpts(std::size_t sourceLength,
                                                               std::size_t startLength,
                                                               std::size_t endLength,
                                                               std::size_t optionsLength) {
    Arguments args = receive({sourceLength, startLength, endLength, optionsLength});
    const auto [source, start, end, options] =
        std::array{args.values[0], args.values[1], args.values[2], args.values[3]};
    Given given;
    CutSettings settings;
    if (std::string problem = readOptions(options, given, settings); !problem.empty()) {
        return answer(problem, 1);
    }
    const std::string name = given.name.value_or("the source");
    std::vector<Comment> comments = settings.comment ? commentsGiven(*settings.comment)
                                    : given.language ? commentsForLanguage(*given.language)
                                                     : commentsFor(name);
    Excerpts cut = cutExcerpts(source, start, end, comments);
    if (cut.error.empty() && cut.spans.empty()) {
        const Comment& own = comments.back();
        return answer("no excerpt between " + markerLine(own, start) + " and " +
                          markerLine(own, end) + " in " + name,
                      1);
    }
    const Run run = finishRun(std::move(cut), std::move(comments), name, end, settings);
    if (!run.cut.error.empty()) {
        return answer(run.cut.error, 1);
    }
    return answer(jsonText(run, name, start, end), 0);
}
}
