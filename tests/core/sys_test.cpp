/*
 * Checks the layer between snipcut and the operating system: the wording of errors, the directory
 * of a path, and writing, committing and closing descriptors. The calls on descriptors answer 0 or
 * the errno value itself, so the tests compare their results with constants such as ENOSPC. The
 * pipe tests share one order: start the reader, write, close the writing end, join, and only then
 * look at what was received.
 */
#include "sys.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace snipcut;

namespace {

TEST(ErrorText, LowersTheFirstLetterUnlessTheFirstWordIsInCapitals) {
    struct TextCase {
        int err;
        std::string text;
    };
    // The system's "No such file" loses its capital, while RFS keeps its own because the whole
    // word is in capitals. A number without a system text is given as it is, sign included.
    const TextCase cases[] = {
        {ENOENT, "no such file or directory"},
        {EACCES, "permission denied"},
        {EISDIR, "is a directory"},
        {ENOSPC, "no space left on device"},
        {EROFS, "read-only file system"},
        {EIO, testing_helpers::reasonText(EIO)}, // "input/output error", "I/O error"
#if defined(__GLIBC__)
        {ESTALE, "stale file handle"},
        {EDOTDOT, "RFS specific error"},
#endif
        {9999, "errno 9999"},
        {-7, "errno -7"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(errorText(c.err), c.text) << c.err;
    }
}

TEST(Describe, JoinsOperationPathAndReason) {
    EXPECT_EQ(describe({"open", "", ENOENT}), "open : no such file or directory");
    EXPECT_EQ(describe({"write", "code.snippet", ENOSPC}),
              "write code.snippet: no space left on device");
    EXPECT_EQ(describe({"read", "dir/a b", EISDIR}), "read dir/a b: is a directory");
}

// Where a server's request file and a Markdown file's replacement are made beside them.
TEST(DirectoryPart, KeepsTheSlash) {
    // The part up to and including the last slash, so that a file name can be appended directly. A
    // bare name gives an empty part, which keeps the new file in the current directory.
    const std::pair<const char*, const char*> rows[] = {
        {"a.md", ""},           {"d/a.md", "d/"}, {"/a.md", "/"},
        {"/x/y/a.md", "/x/y/"}, {"d/", "d/"},     {"", ""},
    };
    for (const auto& [path, directory] : rows) {
        EXPECT_EQ(directoryPart(path), directory) << path;
    }
}

TEST(WriteAll, ContinuesPartialWritesInOrder) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Far more than a pipe holds, so the writer is cut short again and again.
    std::string head(300000, 'h');
    std::string tail(200001, 't');
    // Positions 0, 7 and 14 become 0, 7 and 4, so that a piece written twice or out of order
    // changes the text and not just its length.
    for (size_t i = 0; i < head.size(); i += 7) {
        head[i] = static_cast<char>('0' + i % 10);
    }
    std::string received;
    // The reader must run before the first write: once the pipe is full, a write blocks until
    // someone reads.
    std::thread reader([&] { received = testing_helpers::drain(fds[0]); });
    EXPECT_EQ(writeAll(fds[1], head), 0);
    EXPECT_EQ(writeAll(fds[1], ""), 0);
    EXPECT_EQ(writeAll(fds[1], tail + "\n"), 0);
    // Closing the writing end gives the reader its end of file; without it the join would wait
    // forever. The join also makes it safe to read what the thread stored.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(received == head + tail + "\n");
}

TEST(WriteAll, GathersPartsAndContinuesPartialWrites) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string head(150000, 'h'), middle = "// ...", tail(200000, 't');
    for (size_t i = 0; i < tail.size(); i += 13) {
        tail[i] = static_cast<char>('a' + i % 26);
    }
    std::string received;
    std::thread reader([&] { received = testing_helpers::drain(fds[0]); });
    // A partial write can stop inside any of the parts, and the next must go on from that very
    // byte. Empty parts, as in the call below, add nothing.
    EXPECT_EQ(writeAll(fds[1], {head, middle, tail, "\n"}), 0);
    EXPECT_EQ(writeAll(fds[1], {"", "x", "", "\n"}), 0);
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(received == head + middle + tail + "\n" + "x\n");
}

TEST(WriteAll, AnswersTheFailure) {
    if (!testing_helpers::haveDevFull()) {
        GTEST_SKIP() << "needs /dev/full, which this system lacks";
    }
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(writeAll(fd, "line\n"), ENOSPC);
    EXPECT_EQ(writeAll(fd, {"line", "\n"}), ENOSPC);
    close(fd);
    // The descriptor is closed by now and nothing has been opened since, so its number is invalid.
    EXPECT_EQ(writeAll(fd, "line"), EBADF);
}

TEST(Commit, SucceedsOnFilesAndOnWhatCannotBeCommitted) {
    testing_helpers::TempDir dir;
    int file = open((dir / "f").c_str(), O_RDWR | O_CREAT, 0666);
    int null = open("/dev/null", O_RDWR);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(commit(file), 0);
    // The null device and a pipe have nothing to bring to a disk, which must count as success,
    // unlike the closed descriptor below.
    EXPECT_EQ(commit(null), 0);
    EXPECT_EQ(commit(fds[1]), 0);
    for (int fd : {file, null, fds[0], fds[1]}) {
        EXPECT_EQ(closeFile(fd), 0);
    }
    EXPECT_EQ(commit(file), EBADF);
    EXPECT_EQ(closeFile(file), EBADF);
}

TEST(Fatal, WritesOneTimestampedLineAndExitsWithOne) {
    // The pattern ends in the space before the message, so an empty message still leaves that
    // space. A message that ends in a line feed must not get a second one.
    const char* stamp = "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] ";
    EXPECT_EXIT(fatal("open x: no such file or directory"), testing::ExitedWithCode(1),
                std::string(stamp) + "open x: no such file or directory\n$");
    EXPECT_EXIT(fatal("ends in a line feed\n"), testing::ExitedWithCode(1),
                std::string(stamp) + "ends in a line feed\n$");
    EXPECT_EXIT(fatal(""), testing::ExitedWithCode(1), std::string(stamp) + "\n$");
}

} // namespace
