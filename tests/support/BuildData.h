#pragma once
// Files that the build makes for the tests (for example the binary twins of JSON fixtures), under
// LUMORA_TEST_BUILD_DATA, and a whole-file read for fixtures.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace support {

inline std::filesystem::path buildDataPath(const std::string& relative) {
    const char* root = std::getenv("LUMORA_TEST_BUILD_DATA");
    return std::filesystem::path(root == nullptr ? "" : root) / relative;
}

// The file's bytes; empty when it cannot be read.
inline std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace support
