/*
 * Turns the plugin's byte views into a CallAnswer: text plus a flag that says whether the text is
 * an error. For excerpts, the option lines are read first, then the comments that mark are chosen,
 * the source is cut, and the finished run becomes JSON. A fence call goes straight from the info
 * string to JSON. Every step reports trouble as a message that ends the call early.
 */
#include "call.hpp"

#include "attributes.hpp"
#include "comments.hpp"
#include "cutrun.hpp"
#include "excerpt.hpp"
#include "options.hpp"
#include "report.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace snipcut {

namespace {

// The options beyond the cut's own that a plugin call takes, a line each.
struct Given {
    CutGiven cut;
    std::optional<std::string> name, language;
};

// Returns the first problem met, or an empty string once `options` is filled in. The table holds
// pointers into `given`, so `given` must outlive the parse.
std::string readOptions(std::string_view lines, Given& given, CutOptions& options) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < lines.size();) {
        // Without a further line feed, `find` gives npos and `min` turns it into the end. A final
        // line feed adds no word, but an empty line between two others adds an empty one.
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
    return readCutOptions(given.cut, options);
}

} // namespace

CallAnswer excerptsCall(std::string_view source, std::string_view start, std::string_view end,
                        std::string_view options) {
    Given given;
    CutOptions cutOptions;
    if (std::string problem = readOptions(options, given, cutOptions); !problem.empty()) {
        return {problem, true};
    }
    cutOptions.excerptNeeded = true;
    const std::string name = given.name.value_or("the source");
    const CutSettings& settings = cutOptions.settings;
    std::vector<Comment> comments = settings.comment ? commentsGiven(*settings.comment)
                                    : given.language ? commentsForLanguage(*given.language)
                                                     : commentsFor(name);
    Excerpts cut = cutExcerpts(source, start, end, comments);
    const Run run = finishRun(std::move(cut), std::move(comments), name, start, end, cutOptions);
    if (!run.cut.error.empty()) {
        return {run.cut.error, true};
    }
    return {jsonText(run, name, start, end), false};
}

CallAnswer fenceCall(std::string_view info) {
    std::string malformed;
    std::optional<FenceNaming> fence = readFence(info, malformed);
    // Looked at before `fence`, which is empty both for a malformed attribute and for a missing
    // one; just the latter answers null.
    if (!malformed.empty()) {
        return {malformed, true};
    }
    return {fence ? fenceJson(*fence) : "null\n", false};
}

} // namespace snipcut
