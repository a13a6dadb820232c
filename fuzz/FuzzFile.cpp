/*
 * Puts an input on disk and returns its path; opening truncates any longer earlier input, and the
 * stream is flushed and closed before the caller continues.
 */
#include "fuzz/FuzzFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fuzzfile {

std::string write(const uint8_t* data, size_t size, const std::string& suffix) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("lumora-fuzz-" + std::to_string(getpid()) + suffix)).string();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return file;
}

}  // namespace fuzzfile
