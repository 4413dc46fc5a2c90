// snipcut-excerpts: the excerpts of one source for two words, with where each one lies, for
// the LaTeX package, the Pandoc filter and scripts.
#include "attributes.hpp"
#include "comments.hpp"
#include "cutrun.hpp"
#include "excerpt.hpp"
#include "options.hpp"
#include "report.hpp"
#include "rundir.hpp"
#include "serve.hpp"
#include "settings.hpp"
#include "source.hpp"
#include "spawn.hpp"
#include "sys.hpp"
#include "text.hpp"
#include "words.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace snipcut;

namespace {

constexpr std::string_view usageHead =
    "Usage: snipcut-excerpts [OPTION]... SOURCE START END\n"
    "       snipcut-excerpts --tidy ROOT\n"
    "       snipcut-excerpts --serve FILE NUMBER\n"
    "       snipcut-excerpts --batch\n"
    "Cuts every excerpt of SOURCE between the lines // START and // END, as snipcut does,\n"
    "reading SOURCE once, and tells where each one lies.\n"
    "\n";
constexpr std::string_view settingsHead =
    "\n"
    "SETTINGS, for --set, as every host takes them from a document; a switch takes\n"
    "yes, true, on or 1, or no, false, off or 0, and is yes given alone:\n";
constexpr std::string_view usageTail =
    "\n"
    "A failed cut is told in the index where one is printed, as JSON with --json, on\n"
    "standard error otherwise.\n"
    "Exit status: 0 done, 1 the source could not be cut (snipcut's message), 2 a usage error.\n";

// What the command line says, as it says it.
struct Given {
    std::optional<std::string> into, tidy, serve, words, fence, from, timeLimit;
    CutGiven cut;
    bool withText = false, json = false;
    bool kpsewhich = false, batch = false, help = false, version = false;
};

constexpr size_t optionCount = 13 + cutOptionCount;

std::array<LongOption, optionCount> optionTable(Given& given) {
    const LongOption before[] = {
        {"--words", "TEXT",
         "SOURCE, START and END as one text, as snipcut=\"...\" holds them: split at\n"
         "white space that quotes or a backslash keep in a word",
         nullptr, &given.words},
        {"--fence", "INFO",
         "SOURCE, START and END, and the settings beside them, from the info\n"
         "string of a fenced code block (c snipcut=\"...\" dedent title=\"a\"); the\n"
         "rest of it, the host's own, is told as 'rest'",
         nullptr, &given.fence},
        {"--from", "DIR", "find a relative SOURCE from DIR", nullptr, &given.from},
        {"--into", "DIR",
         "write code.snippet and code.lineno as snipcut does, and the index\n"
         "'excerpts', into DIR (made when missing); print the index",
         nullptr, &given.into},
        {"--with-text", "", "print the index, then the excerpts' text as code.snippet holds it",
         &given.withText},
        {"--json", "",
         "print the excerpts as JSON, a failure as {\"error\": MESSAGE} (what is\n"
         "printed without --into and --with-text, a failure then on standard error)",
         &given.json},
    };
    const LongOption after[] = {
        {"--kpsewhich", "", "find a SOURCE without a directory as TeX does, when TEXINPUTS is set",
         &given.kpsewhich},
        {"--tidy", "ROOT", "remove the run directories in ROOT that ROOT.keep does not name",
         nullptr, &given.tidy},
        {"--serve", "FILE NUMBER",
         "run the requests a client writes, each the words of a run, the first\n"
         "a greeting numbered NUMBER in FILE; after each, print\n"
         "'snipcut-excerpts ready' and its number",
         nullptr, &given.serve},
        {"--batch", "", "run the requests on standard input, as --serve runs them", &given.batch},
        {"--time-limit", "SECONDS",
         "end the run, as a failure, once it has taken SECONDS (for a host\n"
         "that cannot bound it itself)",
         nullptr, &given.timeLimit},
        {"--help", "", "show this help", &given.help},
        {"--version", "", "show the version", &given.version},
    };
    std::array<LongOption, optionCount> table;
    auto* at = std::copy(std::begin(before), std::end(before), table.begin());
    const std::array<LongOption, cutOptionCount> cutTable = cutOptionTable(given.cut);
    at = std::copy(cutTable.begin(), cutTable.end(), at);
    std::copy(std::begin(after), std::end(after), at);
    return table;
}

enum class Mode { cut, tidy, serve, batch };

// What a cut prints on standard output.
struct Printed {
    bool index = false; // the index, which then tells a failure too
    bool text = false;  // the excerpts' text after the index
    bool json = false;
    bool jsonFailure = false; // a failure as JSON on standard output, not on standard error
};

// A run as parsing leaves it.
struct Arguments {
    Mode mode = Mode::cut;
    std::string into;        // the run directory of a cut, or ""
    std::string root;        // what --tidy tidies
    std::string requestFile; // what --serve reads
    Printed printed;
    CutOptions options;
    bool kpsewhich = false;
    std::vector<std::string> words;   // SOURCE START END, or the greeting's number
    std::string wordsProblem;         // why --words could not be read: the cut fails with it
    std::optional<FenceNaming> fence; // what --fence named
    unsigned timeLimit = 0;           // seconds, or none
    int exit = -1;    // set when parsing already decided the run: help, version, usage error (2)
    std::string said; // the help or the version
    std::string usageProblem; // the usage error
    bool badSetting = false;  // it is a setting's, which a host reads in the cut's answer
};

void say(int fd, std::string_view text) {
    writeAll(fd, text);
}

// Writes `text` on standard output; a failed write is the run's failure, told on standard
// error. Answers 0 or 1.
int print(std::string_view text) {
    if (int err = writeAll(STDOUT_FILENO, text)) {
        say(STDERR_FILENO,
            "snipcut-excerpts: " + describe({"write", "standard output", err}) + "\n");
        return 1;
    }
    return 0;
}

// A failure as a client reads its answers: JSON where it asked for JSON, an index otherwise.
std::string failedAnswer(const Printed& printed, std::string_view message) {
    return printed.jsonFailure ? failedJson(message) : failedIndex(message);
}

int usageError(const std::string& message) {
    say(STDERR_FILENO, "snipcut-excerpts: " + message + "\nTry 'snipcut-excerpts --help'.\n");
    return 2;
}

// SOURCE, START and END from --words, and SOURCE found from --from; answers the usage error's
// message, or "".
std::string readWords(const Given& given, Arguments& args) {
    if (given.words && given.fence) {
        return "--words and --fence both give SOURCE, START and END: give one";
    }
    if (args.fence) {
        if (!args.words.empty() || args.mode != Mode::cut) {
            return "--fence gives SOURCE, START and END: give no other word";
        }
        args.words = args.fence->words;
    } else if (given.fence) {
        // Like a malformed --words, an info string that names nothing is the cut's failure.
        args.words = {"", "", ""};
    }
    if (given.words) {
        if (!args.words.empty() || args.mode != Mode::cut) {
            return "--words gives SOURCE, START and END: give no other word";
        }
        // A malformed text is the cut's failure, told where its index goes.
        args.words = excerptWords(*given.words, args.wordsProblem);
        if (!args.wordsProblem.empty()) {
            args.wordsProblem = "snipcut=\"" + *given.words + "\": " + args.wordsProblem;
            args.words = {"", "", ""};
        }
    }
    if (given.from && !given.from->empty() && *given.from != "." && args.words.size() == 3 &&
        !args.words[0].starts_with('/') && !args.words[0].empty()) {
        args.words[0].insert(0, *given.from + (given.from->ends_with('/') ? "" : "/"));
    }
    return "";
}

// Whether the run has the words it takes; answers the usage error's message, or "".
std::string checkWords(const Arguments& args) {
    switch (args.mode) {
    case Mode::cut:
        return args.words.size() == 3 ? ""
                                      : "give SOURCE, START and END, not " +
                                            std::to_string(args.words.size()) + " words";
    case Mode::serve:
        return args.words.size() == 1 ? "" : "--serve takes one word, the greeting's number";
    case Mode::tidy:
        return args.words.empty() ? "" : "--tidy takes no other word";
    case Mode::batch:
        return args.words.empty() ? "" : "--batch takes no other word";
    }
    return "";
}

// What --fence names: its settings are offered, as a block's own attributes are, so that they
// win over --set; a failure to read it is the cut's.
void readFenceOption(Given& given, Arguments& args) {
    if (!given.fence) {
        return;
    }
    args.fence = readFence(*given.fence, args.wordsProblem);
    if (args.fence) {
        given.cut.offered.insert(given.cut.offered.end(), args.fence->settings.begin(),
                                 args.fence->settings.end());
    } else if (args.wordsProblem.empty()) {
        args.wordsProblem =
            "the info string names no excerpt: it has no snipcut=\"SOURCE START END\"";
    }
}

// The run that a valid command line asks for; answers the usage error's message, or "".
std::string interpret(const Given& given, Arguments& args) {
    const std::pair<Mode, bool> modes[] = {{Mode::tidy, given.tidy.has_value()},
                                           {Mode::serve, given.serve.has_value()},
                                           {Mode::batch, given.batch}};
    if (std::count_if(std::begin(modes), std::end(modes), [](auto mode) { return mode.second; }) >
        1) {
        return "--tidy, --serve and --batch are runs of their own: give one";
    }
    for (auto [mode, asked] : modes) {
        args.mode = asked ? mode : args.mode;
    }
    args.printed.index = given.into.has_value() || given.withText;
    args.printed.text = given.withText;
    args.printed.json = given.json || !args.printed.index;
    args.printed.jsonFailure = given.json && !args.printed.index;
    if (std::string problem = readCutOptions(given.cut, args.options); !problem.empty()) {
        args.badSetting = true;
        return problem;
    }
    for (auto [name, value, what] : {std::tuple{"--into", &given.into, " needs a directory"},
                                     {"--tidy", &given.tidy, " needs a directory"},
                                     {"--serve", &given.serve, " needs a file"}}) {
        if (value->has_value() && (*value)->empty()) {
            return name + std::string(what);
        }
    }
    args.into = given.into.value_or("");
    args.root = given.tidy.value_or("");
    args.requestFile = given.serve.value_or("");
    args.kpsewhich = given.kpsewhich;
    if (given.timeLimit) {
        unsigned seconds = 0;
        const std::string& text = *given.timeLimit;
        auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (err != std::errc() || end != text.data() + text.size() || seconds == 0) {
            return "--time-limit takes a number of seconds from 1, not '" + text + "'";
        }
        args.timeLimit = seconds;
    }
    std::string problem = readWords(given, args);
    return problem.empty() ? checkWords(args) : problem;
}

// `argv` as main has it, the program's name first.
Arguments parseArguments(const std::vector<std::string>& argv) {
    Given given;
    const std::array<LongOption, optionCount> table = optionTable(given);
    LongParse parse = parseLongOptions(std::span(argv).subspan(argv.empty() ? 0 : 1), table);
    Arguments args;
    if (!parse.error.empty()) {
        args.usageProblem = parse.error;
        args.exit = 2;
        return args;
    }
    if (given.help || given.version) {
        args.said = given.help
                        ? std::string(usageHead) + longOptionsHelp(table, 18) +
                              std::string(settingsHead) + settingsHelp(18) + std::string(usageTail)
                        : "snipcut-excerpts " SNIPCUT_VERSION "\n";
        args.exit = 0;
        return args;
    }
    args.words = std::move(parse.words);
    readFenceOption(given, args);
    args.usageProblem = interpret(given, args);
    args.exit = args.usageProblem.empty() ? -1 : 2;
    return args;
}

// Where kpathsea finds `name`, asked as TeX asks it: kpsewhich says; the name as it is when
// kpsewhich finds nothing.
std::string askKpsewhich(const std::string& name) {
    std::string found;
    if (!runProgram({"kpsewhich", name}, found, false)) {
        return name;
    }
    while (!found.empty() && (found.back() == '\n' || found.back() == '\r')) {
        found.pop_back();
    }
    return found.empty() ? name : found;
}

// The file that TeX opens for `name`, a name without a directory: TEXINPUTS may put
// directories before the working one, and kpathsea then finds the name there first. Plain
// directories are looked in here; kpsewhich is asked only where an entry is more than that
// (a tree searched with //, a variable), since it costs more than the cut.
std::string foundAsTex(const std::string& name) {
    const char* texinputs = std::getenv("TEXINPUTS");
    if (texinputs == nullptr || *texinputs == '\0' || name.find('/') != std::string::npos ||
        name.starts_with('-')) {
        return name;
    }
    std::string_view entries = texinputs;
    while (true) {
        size_t colon = entries.find(':');
        std::string_view entry = entries.substr(0, colon);
        // An empty entry is the default path, which the working directory starts.
        if (entry.empty() || entry == "." || entry == "./") {
            break;
        }
        if (entry.find_first_of("!$~{}") != std::string_view::npos ||
            entry.find("//") != std::string_view::npos) {
            return askKpsewhich(name);
        }
        std::string path = std::string(entry) + (entry.ends_with('/') ? "" : "/") + name;
        if (access(path.c_str(), F_OK) == 0) {
            return path;
        }
        if (colon == std::string_view::npos) {
            // The working directory is not on the path at all.
            return askKpsewhich(name);
        }
        entries.remove_prefix(colon + 1);
    }
    return access(name.c_str(), F_OK) == 0 ? name : askKpsewhich(name);
}

// Removes the runs of `root` that its build no longer uses.
int tidy(const std::string& root) {
    std::vector<std::string> problems = tidyRuns(root, keptRuns(root));
    // The files of the servers of this job's earlier passes that were killed.
    removeAbandoned(root + ".request");
    for (const std::string& problem : problems) {
        say(STDERR_FILENO, "snipcut-excerpts: " + problem + "\n");
    }
    return problems.empty() ? 0 : 1;
}

// Cuts SOURCE for START and END, and prints what `args.printed` asks for.
int cut(const Arguments& args) {
    const auto& [source, start, end] = std::tie(args.words[0], args.words[1], args.words[2]);
    const std::string found = args.kpsewhich ? foundAsTex(source) : source;
    const CutOptions& options = args.options;
    std::vector<Comment> comments =
        options.settings.comment ? commentsGiven(*options.settings.comment) : commentsFor(found);
    Excerpts excerpts;
    if (!args.wordsProblem.empty()) {
        excerpts.error = args.wordsProblem;
    } else {
        excerpts = cutSourceFile(found, start, end, comments);
    }
    Run run = finishRun(std::move(excerpts), std::move(comments), source, start, end, options);
    if (args.fence) {
        run.rest = args.fence->rest;
    }
    if (!args.into.empty()) {
        std::string path;
        if (FileError failed = writeRun(args.into, run, path)) {
            print(failedIndex(describe(failed)));
            return 1;
        }
    }
    const std::string& error = run.cut.error;
    // Where the index is printed, a failure or a warning is told there, and standard error
    // stays quiet.
    int failed = 0;
    if (args.printed.index) {
        // The text goes where UTF-8 is wanted; code.snippet keeps the source's bytes.
        failed = print(indexText(run) +
                       (args.printed.text && error.empty() ? replacedNotUtf8(run.cut.text) : ""));
    } else if (args.printed.jsonFailure && !error.empty()) {
        print(jsonText(run, source, start, end));
    } else if (!error.empty()) {
        say(STDERR_FILENO, error + "\n");
    } else if (!args.printed.jsonFailure) {
        for (const std::string& warning : run.warnings) {
            say(STDERR_FILENO, "snipcut-excerpts: warning: " + warning + "\n");
        }
    }
    if (!error.empty()) {
        return 1;
    }
    if (args.printed.json && failed == 0) {
        failed = print(jsonText(run, source, start, end));
    }
    return failed;
}

// A request to a server: the words of a cut or a tidy. Its relative directories are the
// request file's, where the client writes its own files as well.
void handleRequest(const std::vector<std::string>& words, const std::string& directory) {
    std::vector<std::string> argv{"snipcut-excerpts"};
    argv.insert(argv.end(), words.begin(), words.end());
    Arguments args = parseArguments(argv);
    // A client reads an answer for every request: one that cannot run gets a failed one.
    std::string problem = !args.usageProblem.empty() ? args.usageProblem
                          : args.mode == Mode::serve || args.mode == Mode::batch
                              ? "a request cannot ask for --serve or --batch"
                          : args.exit >= 0 ? "a request cannot ask for --help or --version"
                                           : "";
    if (!problem.empty()) {
        say(STDOUT_FILENO, failedAnswer(args.printed, problem));
        return;
    }
    std::string& dir = args.mode == Mode::tidy ? args.root : args.into;
    if (!dir.empty() && !dir.starts_with('/')) {
        dir.insert(0, directory);
    }
    switch (args.mode) {
    case Mode::cut:
        cut(args);
        return;
    case Mode::tidy:
        tidy(args.root);
        return;
    case Mode::serve:
    case Mode::batch:
        return;
    }
}

// What ends a run that took longer than --time-limit: a message, then a failing status. Only
// what a signal handler may call.
void timeIsUp(int /*signal*/) {
    constexpr std::string_view said =
        "snipcut-excerpts: stopped: the run took longer than its --time-limit\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, said.data(), said.size());
    _exit(1);
}

} // namespace

int main(int argc, char** argv) {
    ignoreBrokenPipes();
    Arguments args = parseArguments(std::vector<std::string>(argv, argv + argc));
    if (!args.usageProblem.empty()) {
        // A host reads its answer where it reads every answer: a bad setting is one too.
        if (args.badSetting && (args.printed.index || args.printed.jsonFailure)) {
            print(failedAnswer(args.printed, args.usageProblem));
        }
        return usageError(args.usageProblem);
    }
    if (args.exit >= 0) {
        return args.exit == 0 ? print(args.said) : args.exit;
    }
    if (args.timeLimit > 0) {
        static_cast<void>(signal(SIGALRM, timeIsUp));
        alarm(args.timeLimit);
    }
    switch (args.mode) {
    case Mode::cut:
        return cut(args);
    case Mode::tidy:
        return tidy(args.root);
    case Mode::serve:
        return serveRequests(args.requestFile, args.words[0], handleRequest);
    case Mode::batch:
        return serveBatch(handleRequest);
    }
    return 2;
}
