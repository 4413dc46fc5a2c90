// snipcut: copies the snippets bracketed by "// START" and "// END" comment lines of a source
// file into code.snippet, and the number of lines before the first one into code.lineno.
#include "extract.hpp"
#include "linereader.hpp"
#include "options.hpp"
#include "sys.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace snipcut;

namespace {

constexpr const char* snippetName = "code.snippet";
constexpr const char* linenoName = "code.lineno";

int openSource(std::string_view path) {
    int fd = openFile(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fatal(describe({"open", path, errno}));
    }
    return fd;
}

// Creates or empties an output in the working directory.
Output createOutput(const char* name) {
    int fd = openFile(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fatal(describe({"open", name, errno}));
    }
    return {fd, name};
}

void check(FileError error) {
    if (error) {
        fatal(describe(error));
    }
}

} // namespace

int main(int argc, char** argv) {
    // A reader that went away, on standard error or behind an output, is an error like others.
    ignoreBrokenPipes();

    std::string_view start;
    std::string_view end;
    // Not redundant: "" keeps data() a NUL-terminated string for open(), like every value
    // taken from argv, where a default view would hold a null pointer.
    std::string_view sourceFile = ""; // NOLINT(readability-redundant-string-init)
    const Option options[] = {
        {"start", "the starting delimiter, uncommented", &start},
        {"end", "the ending delimiter, uncommented", &end},
        {"file", "the source file", &sourceFile},
    };
    std::string_view program = argc > 0 ? argv[0] : "snipcut";
    std::span<const char* const> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseResult parsed = parseOptions(args, options);
    if (parsed.outcome != ParseOutcome::parsed) {
        std::string text = parsed.outcome == ParseOutcome::error ? parsed.error + '\n' : "";
        writeAll(STDERR_FILENO, text + usage(program, options));
        return 2;
    }

    std::string startMarker = "// " + std::string(start);
    std::string endMarker = "// " + std::string(end);

    int file = openSource(sourceFile);
    Output codeDest = createOutput(snippetName);
    Output lineDest = createOutput(linenoName);

    LineReader reader;
    reader.fd = file;
    check(extractSnippets(reader, startMarker, endMarker, codeDest, lineDest));
    if (reader.error == tooLongError) {
        fatal(tooLongMessage);
    }
    check({"read", sourceFile, reader.error});

    check({"sync", codeDest.name, commit(codeDest.fd)});
    check({"sync", lineDest.name, commit(lineDest.fd)});
    check({"close", lineDest.name, closeFile(lineDest.fd)});
    check({"close", codeDest.name, closeFile(codeDest.fd)});
    closeFile(file); // only read: nothing of ours can be lost
    return 0;
}
