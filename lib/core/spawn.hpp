// Running another program directly, without a shell, and reading what it prints.
#pragma once

#include <string>
#include <vector>

namespace snipcut {

/// Runs `argv` (argv[0] looked up on PATH) and collects its standard output into `output`;
/// its standard error goes where ours goes, or nowhere when `quiet`. Answers whether it ran
/// and exited with status 0.
bool runProgram(const std::vector<std::string>& argv, std::string& output, bool quiet);

} // namespace snipcut
