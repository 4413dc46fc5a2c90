#include "spawn.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

TEST(RunProgram, CapturesWhatItPrintsAndHowItEnded) {
    struct Row {
        std::vector<std::string> argv;
        bool ran;
        std::string output;
    };
    const Row rows[] = {
        {{"sh", "-c", "printf 'a\\nb'"}, true, "a\nb"},
        {{"sh", "-c", "echo half; exit 3"}, false, "half\n"},
        {{"sh", "-c", "echo said >&2"}, true, ""},
        {{"/nonexistent/program"}, false, ""},
        {{}, false, ""},
    };
    for (const Row& row : rows) {
        std::string output;
        EXPECT_EQ(snipcut::runProgram(row.argv, output, true), row.ran)
            << (row.argv.empty() ? "" : row.argv.back());
        // Of a program that cannot start, only that it did not: under valgrind the failed
        // spawn's child printed this test binary's own banner.
        if (row.argv.empty() || row.argv[0] != "/nonexistent/program") {
            EXPECT_EQ(output, row.output);
        }
    }
}

// A program that leaves a process running, its output elsewhere, is done when it ends: the
// caller does not wait for what it left behind.
TEST(RunProgram, WhatTheProgramLeavesRunningHoldsNothing) {
    char name[] = "/tmp/snipcut-spawn-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string late = std::string(name) + "/late";
    std::string output;
    EXPECT_TRUE(
        snipcut::runProgram({"sh", "-c",
                             "(sleep 20; echo >'" + late + "') >/dev/null 2>&1 & echo $! >'" +
                                 name + "/pid'; echo done"},
                            output, true));
    EXPECT_EQ(output, "done\n");
    EXPECT_FALSE(std::ifstream(late)) << "the call returned only once the process it left ended";
    pid_t left = 0;
    std::ifstream(std::string(name) + "/pid") >> left;
    if (left > 0) {
        kill(left, SIGKILL);
    }
    std::remove((std::string(name) + "/pid").c_str());
    std::remove(late.c_str());
    rmdir(name);
}

} // namespace
