#pragma once
// A short movie for tests that serve or probe media files.

#include "tests/support/Subprocess.h"

#include <filesystem>

namespace support {

// Two seconds of ffmpeg's test pattern, 160x120 MPEG-4 at 10 frames/s; what ffmpeg said.
inline ProcessResult makeTestMovie(const std::filesystem::path& path) {
    return runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10", "-c:v",
                       "mpeg4", "-y", path.string()});
}

// The HTTP status curl reads for a request made of `arguments` (options and the URL).
inline std::string curlStatus(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}"});
    return runProcess(arguments).out;
}

}  // namespace support
