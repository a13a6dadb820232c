#pragma once
// Runs a program with an argument vector (no shell), feeding it bytes on standard input and
// collecting what it writes on standard output and standard error.

#include <string>
#include <vector>

namespace support {

struct ProcessResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {});

// jq's compact, key-sorted output of `filter` over one JSON text, without the last newline; ""
// when jq fails.
std::string jq(const std::string& filter, const std::string& json);

}  // namespace support
