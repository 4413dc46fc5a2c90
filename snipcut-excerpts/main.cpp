// snipcut-excerpts: the excerpts of one source for two words, with where each one lies, for
// the LaTeX package, the Pandoc filter and scripts.
#include "excerpt.hpp"
#include "report.hpp"
#include "rundir.hpp"
#include "serve.hpp"
#include "spawn.hpp"
#include "sys.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace snipcut;

namespace {

constexpr std::string_view usageText =
    "Usage: snipcut-excerpts [OPTION]... SOURCE START END\n"
    "       snipcut-excerpts --tidy ROOT\n"
    "       snipcut-excerpts --serve FILE NUMBER\n"
    "       snipcut-excerpts --batch\n"
    "Cuts every excerpt of SOURCE between the lines // START and // END, as snipcut does,\n"
    "reading SOURCE once, and tells where each one lies.\n"
    "\n"
    "  --into DIR      write code.snippet and code.lineno as snipcut does, and the index\n"
    "                  'excerpts', into DIR (made when missing); print the index\n"
    "  --with-text     print the index, then the excerpts' text as code.snippet holds it\n"
    "  --json          print the excerpts as JSON (what is printed without --into and\n"
    "                  --with-text)\n"
    "  --dedent        remove the indentation that each excerpt's lines share\n"
    "  --tab-size N    the tab stops that --dedent expands tabs to (8)\n"
    "  --no-markers    leave out each excerpt's two // ... lines\n"
    "  --strict        an excerpt whose end marker never comes is an error\n"
    "  --kpsewhich     find a SOURCE without a directory as TeX does, when TEXINPUTS is set\n"
    "  --tidy ROOT     remove the run directories in ROOT that ROOT.keep does not name\n"
    "  --serve FILE NUMBER\n"
    "                  run the requests a client writes, each the words of a run, the first\n"
    "                  a greeting numbered NUMBER in FILE; after each, print\n"
    "                  'snipcut-excerpts ready' and its number\n"
    "  --batch         run the requests on standard input, as --serve runs them\n"
    "  --help          show this help\n"
    "  --version       show the version\n"
    "\n"
    "A failed cut is told in the index where one is printed, on standard error otherwise.\n"
    "Exit status: 0 done, 1 the source could not be cut (snipcut's message), 2 a usage error.\n";

struct Arguments {
    std::string into;
    std::string tidy;
    std::string serve;
    bool json = false;
    bool withText = false;
    bool strict = false;
    bool kpsewhich = false;
    bool batch = false;
    Shape shape;
    std::vector<std::string> words; // SOURCE START END
    int exit = -1; // set when parsing already decided the run: help, version, usage error
};

void say(int fd, std::string_view text) {
    writeAll(fd, text);
}

int usageError(const std::string& message) {
    say(STDERR_FILENO, "snipcut-excerpts: " + message + "\nTry 'snipcut-excerpts --help'.\n");
    return 2;
}

// The options without a value, and what each sets.
bool setSwitch(Arguments& args, std::string_view arg) {
    const std::pair<std::string_view, bool*> switches[] = {
        {"--json", &args.json},           {"--with-text", &args.withText},
        {"--dedent", &args.shape.dedent}, {"--strict", &args.strict},
        {"--kpsewhich", &args.kpsewhich}, {"--batch", &args.batch},
    };
    for (auto [name, flag] : switches) {
        if (arg == name) {
            *flag = true;
            return true;
        }
    }
    if (arg == "--no-markers") {
        args.shape.markers = false;
        return true;
    }
    return false;
}

// An option with a value; answers the usage error's message, or nothing.
std::string setValue(Arguments& args, std::string_view name, const std::string& value) {
    if (name == "--tab-size") {
        int size = 0;
        auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), size);
        if (err != std::errc() || end != value.data() + value.size() || size < 1 || size > 64) {
            return "--tab-size takes a number from 1 to 64, not '" + value + "'";
        }
        args.shape.tabSize = size;
        return "";
    }
    if (value.empty()) {
        return std::string(name) + (name == "--serve" ? " needs a file" : " needs a directory");
    }
    (name == "--into" ? args.into : name == "--tidy" ? args.tidy : args.serve) = value;
    return "";
}

// The words a run takes: SOURCE, START and END, the greeting's number beside --serve, or none
// beside --tidy. Answers -1 or the usage error's status.
int checkWords(const Arguments& args) {
    for (const auto& [name, given] :
         {std::pair{"--tidy", !args.tidy.empty()}, {"--batch", args.batch}}) {
        if (given) {
            return args.words.empty() ? -1 : usageError(name + std::string(" takes no other word"));
        }
    }
    if (!args.serve.empty()) {
        return args.words.size() == 1 ? -1
                                      : usageError("--serve takes one word, the greeting's number");
    }
    if (args.words.size() != 3) {
        return usageError("give SOURCE, START and END, not " + std::to_string(args.words.size()) +
                          " words");
    }
    return -1;
}

// `argv` as main has it, the program's name first.
Arguments parseArguments(const std::vector<std::string>& argv) {
    Arguments args;
    bool options = true;
    const size_t argc = argv.size();
    for (size_t i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // "--name=value" and "--name value" alike, for the options that take a value.
        std::string_view name = arg.substr(0, arg.find('='));
        if (!options || arg.size() < 2 || !arg.starts_with('-')) {
            args.words.emplace_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (name == "--into" || name == "--tab-size" || name == "--tidy" ||
                   name == "--serve") {
            if (name.size() == arg.size() && i + 1 == argc) {
                args.exit = usageError("option " + std::string(name) + " needs a value");
                return args;
            }
            std::string value(name.size() < arg.size() ? arg.substr(name.size() + 1) : argv[++i]);
            if (std::string problem = setValue(args, name, value); !problem.empty()) {
                args.exit = usageError(problem);
                return args;
            }
        } else if (arg == "--help" || arg == "-h" || arg == "--version") {
            say(STDOUT_FILENO,
                arg == "--version" ? "snipcut-excerpts " SNIPCUT_VERSION "\n" : usageText);
            args.exit = 0;
            return args;
        } else if (!setSwitch(args, arg)) {
            args.exit = usageError("unknown option " + std::string(arg));
            return args;
        }
    }
    args.exit = checkWords(args);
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

// One run of the arguments that parsing left to run.
int run(const Arguments& args) {
    if (!args.tidy.empty()) {
        std::vector<std::string> problems = tidyRuns(args.tidy, keptRuns(args.tidy));
        // The files of the servers of this job's earlier passes that were killed.
        removeAbandoned(args.tidy + ".request");
        for (const std::string& problem : problems) {
            say(STDERR_FILENO, "snipcut-excerpts: " + problem + "\n");
        }
        return problems.empty() ? 0 : 1;
    }
    const std::string& source = args.words[0];
    Excerpts raw =
        cutExcerpts(args.kpsewhich ? foundAsTex(source) : source, args.words[1], args.words[2]);
    // Only the last excerpt can run to the end of the source.
    if (raw.error.empty() && args.strict && !raw.spans.empty() && !raw.spans.back().closed) {
        raw.error = source + ":" + std::to_string(raw.spans.back().line) +
                    ": no end marker line // " + args.words[2] + " after this start marker";
    }
    Excerpts cut = shaped(raw, args.shape);
    // Where the index is printed, a failure is told there, and standard error stays quiet.
    if (!args.into.empty()) {
        std::string path;
        if (FileError failed = writeRun(args.into, cut, path)) {
            say(STDOUT_FILENO, "snipcut-excerpts 1\nerror " + describe(failed) + "\nend\n");
            return 1;
        }
    }
    if (!args.into.empty() || args.withText) {
        say(STDOUT_FILENO, indexText(cut) + (args.withText && cut.error.empty() ? cut.text : ""));
    }
    if (!cut.error.empty()) {
        if (args.into.empty() && !args.withText) {
            say(STDERR_FILENO, cut.error + "\n");
        }
        return 1;
    }
    if (args.json || (args.into.empty() && !args.withText)) {
        say(STDOUT_FILENO, jsonText(cut, source, args.words[1], args.words[2]));
    }
    return 0;
}

// A request to a server: the words of one run. Its directories are found from the request
// file's, where the client writes its own files as well.
void runRequest(const std::vector<std::string>& words, const std::string& directory) {
    std::vector<std::string> argv{"snipcut-excerpts"};
    argv.insert(argv.end(), words.begin(), words.end());
    Arguments args = parseArguments(argv);
    if (args.exit >= 0) {
        return;
    }
    if (!args.serve.empty() || args.batch) {
        usageError("a request cannot ask for --serve or --batch");
        return;
    }
    for (std::string* dir : {&args.into, &args.tidy}) {
        if (!dir->empty() && !dir->starts_with('/')) {
            dir->insert(0, directory);
        }
    }
    run(args);
}

} // namespace

int main(int argc, char** argv) {
    ignoreBrokenPipes();
    Arguments args = parseArguments(std::vector<std::string>(argv, argv + argc));
    if (args.exit >= 0) {
        return args.exit;
    }
    if (!args.serve.empty()) {
        return serveRequests(args.serve, args.words[0], runRequest);
    }
    if (args.batch) {
        return serveBatch(runRequest);
    }
    return run(args);
}
