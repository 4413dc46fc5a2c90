/*
 * Cuts excerpts into memory by letting extractSnippets write to two nameless temporary files and
 * reading the first one back. openCutFiles must succeed before the first cut. Cuts share the files
 * and their offsets, so they must run one at a time.
 */
#include "excerpt.hpp"

#include "extract.hpp"
#include "linereader.hpp"
#include "mdfile.hpp"
#include "sys.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace snipcut {

namespace {

int anonymousFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string path =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/snipcut-XXXXXX";
    // mkstemp writes the name it chose over the X's, hence the writable data().
    int fd = mkstemp(path.data());
    if (fd >= 0) {
        // The open descriptor keeps the file usable without its name, and its space is freed once
        // that is closed.
        unlink(path.c_str());
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return fd;
}

bool rewind(int fd) {
    // Truncating does not move the offset: without the seek, a shorter cut would start after a gap
    // of zero bytes.
    return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
}

} // namespace

int openCutFiles(CutFiles& files) {
    files.code = anonymousFile();
    files.lineno = files.code < 0 ? -1 : anonymousFile();
    return files.lineno < 0 ? errno : 0;
}

Excerpt cutExcerpt(CutFiles files, const std::string& source, std::string_view start,
                   std::string_view end) {
    if (!rewind(files.code) || !rewind(files.lineno)) {
        return {"", describe({"open", "a temporary file", errno})};
    }
    int fd = openFile(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {"", describe({"open", source, errno})};
    }
    LineReader reader;
    reader.fd = fd;
    std::string startMarker = "// " + std::string(start);
    std::string endMarker = "// " + std::string(end);
    FileError failed = extractSnippets(reader, startMarker, endMarker, {files.code, "the excerpt"},
                                       {files.lineno, "its count"});
    closeFile(fd);
    if (failed) {
        return {"", describe(failed)};
    }
    // extractSnippets returns only failed writes; a failed read just ends its loop and is left in
    // the reader.
    if (reader.error == tooLongError) {
        return {"", std::string(tooLongMessage)};
    }
    if (reader.error != 0) {
        return {"", describe({"read", source, reader.error})};
    }
    std::string text;
    if (lseek(files.code, 0, SEEK_SET) != 0 || readRest(files.code, text) != 0) {
        return {"", describe({"read", "a temporary file", errno})};
    }
    return {text, ""};
}

} // namespace snipcut
