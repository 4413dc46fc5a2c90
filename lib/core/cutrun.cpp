/*
 * Turns option values into settings, and a finished cut into the run that a host shows.
 * cutOptionTable points the options at the fields of a CutGiven, readCutOptions flattens those
 * into one ordered list for readSettings, and finishRun applies the resulting CutOptions to
 * excerpts already cut. There the order is fixed: marker checks, re-encoding, shaping, the choice
 * of parts, then a look for bad bytes. A failure found on the way goes into cut.error and ends the
 * run early, while lesser findings gather in warnings.
 */
#include "cutrun.hpp"

#include "text.hpp"

#include <algorithm>
#include <iterator>

namespace snipcut {

namespace {

// The source line of the first line of `cut` that holds bytes that are no UTF-8; 0 for none.
std::int64_t sourceLineNotUtf8(const Excerpts& cut) {
    std::int64_t line = firstLineNotUtf8(cut.text);
    for (const Span& span : cut.spans) {
        if (line >= 1 && line <= span.lines) {
            return span.line + line - 1;
        }
        line -= span.lines;
    }
    return 0;
}

// How the help names a setting's value.
std::string_view valueName(SettingKind kind) {
    switch (kind) {
    case SettingKind::yesNo:
        return "=yes|no";
    case SettingKind::dedent:
        return "=yes|no|N";
    case SettingKind::tabSize:
    case SettingKind::line:
        return "=N";
    case SettingKind::comment:
        return "=TEXT";
    case SettingKind::lines:
        return "=RANGES";
    case SettingKind::encoding:
        return "=NAME";
    }
    return "";
}

} // namespace

std::string settingsHelp(size_t column) {
    std::string text;
    for (const Setting& setting : settingTable()) {
        std::string help(setting.help);
        if (!setting.fallback.empty()) {
            help += " (" + std::string(setting.fallback) + ")";
        }
        std::string head(setting.name);
        head += valueName(setting.kind);
        text += helpEntry(head, help, column);
    }
    return text;
}

std::array<LongOption, cutOptionCount> cutOptionTable(CutGiven& given) {
    // The rows point into `given`, which must outlive the table. Fewer rows than cutOptionCount
    // would still compile and leave empty entries at the end.
    return {{
        {"--set", "NAME=VALUE",
         "a setting of the cut as a document writes it (dedent=no, tabsize=4,\n"
         "linerange=2-3,5); NAME alone for a switch given bare; see SETTINGS",
         nullptr, nullptr, &given.set},
        {"--offer", "NAME=VALUE",
         "the same, for a host whose attributes are also others' (Pandoc's,\n"
         "Asciidoctor's): a NAME that is no setting is passed over",
         nullptr, nullptr, &given.offered},
        {"--require-excerpt", "", "a cut that finds no excerpt fails", &given.excerptNeeded},
        {"--comment", "TEXT", "--set comment=TEXT", nullptr, &given.comment},
        {"--dedent", "", "--set dedent", &given.dedent},
        {"--tab-size", "N", "--set tabsize=N", nullptr, &given.tabSize},
        {"--no-markers", "", "--set markers=no", &given.noMarkers},
        {"--firstline", "N", "--set firstline=N", nullptr, &given.firstline},
        {"--lastline", "N", "--set lastline=N", nullptr, &given.lastline},
        {"--linerange", "RANGES", "--set linerange=RANGES", nullptr, &given.linerange},
        {"--strict", "", "--set strict", &given.strict},
    }};
}

std::string readCutOptions(const CutGiven& given, CutOptions& options) {
    // Order matters here, since a name may occur twice: `--dedent --set dedent=4` gives dedent
    // with an empty value, then dedent with 4.
    std::vector<GivenSetting> settings;
    const std::pair<const char*, const std::optional<std::string>*> valued[] = {
        {"comment", &given.comment},     {"tabsize", &given.tabSize},
        {"firstline", &given.firstline}, {"lastline", &given.lastline},
        {"linerange", &given.linerange},
    };
    for (auto [name, value] : valued) {
        if (value->has_value()) {
            settings.push_back({name, **value});
        }
    }
    const std::pair<const char*, bool> switches[] = {{"dedent", given.dedent},
                                                     {"strict", given.strict}};
    for (auto [name, on] : switches) {
        if (on) {
            settings.push_back({name, ""});
        }
    }
    if (given.noMarkers) {
        settings.push_back({"markers", "no"});
    }
    // Offers last: a host offers a block's own attributes, which win over its defaults.
    std::transform(given.set.begin(), given.set.end(), std::back_inserter(settings),
                   [](const std::string& word) { return settingWord(word); });
    for (const std::string& word : given.offered) {
        if (GivenSetting offer = settingWord(word); findSetting(offer.name) != nullptr) {
            // The name is copied before the move below, which may empty it.
            options.taken.push_back(offer.name);
            settings.push_back(std::move(offer));
        }
    }
    options.excerptNeeded = given.excerptNeeded;
    return readSettings(settings, options.settings);
}

Run finishRun(Excerpts cut, std::vector<Comment> comments, std::string_view source,
              std::string_view start, std::string_view end, const CutOptions& options) {
    const CutSettings& settings = options.settings;
    // `comments` must not be empty, as back() needs an entry. `own` refers into run.comments,
    // which must stay unchanged while marker lines are built from it.
    Run run{std::move(cut), {}, {}, std::move(comments), true, options.taken, std::nullopt};
    // Named in the comment of the source's language, the last of those that mark.
    const Comment& own = run.comments.back();
    if (options.excerptNeeded && run.cut.error.empty() && run.cut.spans.empty()) {
        run.cut.error = noExcerpt(source, markerLine(own, start), markerLine(own, end));
        return run;
    }
    // Asked before shaping, while a span's line still names the start marker line that the message
    // quotes.
    std::string unended = missingEndMarker(run.cut, source, markerLine(own, end));
    if (settings.strict && !unended.empty()) {
        run.cut.error = std::move(unended);
        return run;
    }
    if (!unended.empty()) {
        run.warnings.push_back(std::move(unended));
    }
    // In UTF-8 before shaping, whose columns are characters.
    if (settings.encoding != Encoding::utf8) {
        run.cut.text = utf8FromSingleBytes(run.cut.text, settings.encoding == Encoding::cp1252);
    }
    // Has to see the text before shaping, which removes the very indentation measured here.
    if (std::int64_t line = lineShortOfDedent(run.cut, settings.shape); line > 0) {
        run.warnings.push_back(
            std::string(source) + ":" + std::to_string(line) +
            ": indented less than the columns of dedent=" + std::to_string(settings.shape.dedent) +
            ": only its blanks are removed");
    }
    run.cut = shaped(run.cut, settings.shape);
    // Every host shows nothing of an excerpt without a line, and says so.
    for (const Span& span : run.cut.spans) {
        if (span.lines == 0) {
            run.warnings.push_back("the excerpt of " + std::string(source) +
                                   " that starts at its line " + std::to_string(span.line - 1) +
                                   " shows no line: it holds none but its marker lines");
        }
    }
    run.parts = keptParts(run.cut, settings.ranges);
    if (std::string problem =
            rangesProblem(run.cut, run.parts, settings.ranges, settings.rangesGiven, source);
        !problem.empty()) {
        run.cut.error = std::move(problem);
        return run;
    }
    // Needs text and spans that agree, as shaping leaves them; the first line found stands for the
    // rest.
    if (std::int64_t line = sourceLineNotUtf8(run.cut); line > 0) {
        run.warnings.push_back(std::string(source) + ":" + std::to_string(line) +
                               ": bytes that are no UTF-8, shown as U+FFFD");
    }
    // The early returns above leave this at true.
    run.numbers = settings.numbers;
    return run;
}

} // namespace snipcut
