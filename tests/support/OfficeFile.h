#pragma once
// Office files made at test time: LibreOffice converts a fixture (a flat ODF file) into another
// kind, with its profile in a folder of the caller's choosing.

#include "tests/support/Subprocess.h"

#include <filesystem>
#include <optional>
#include <string>

namespace support {

// The made file in `outDir`, or nothing, with LibreOffice's error output in `log`.
inline std::optional<std::filesystem::path> makeOfficeFile(const std::filesystem::path& source, const std::string& kind,
                                                           const std::filesystem::path& outDir,
                                                           const std::filesystem::path& profile,
                                                           std::string* log = nullptr) {
    auto run = runProcess({"soffice", "-env:UserInstallation=file://" + profile.string(), "--headless", "--norestore",
                           "--convert-to", kind, "--outdir", outDir.string(), source.string()});
    const auto made = outDir / (source.stem().string() + "." + kind);
    if (run.exitCode != 0 || !std::filesystem::is_regular_file(made)) {
        if (log) {
            *log = run.err;
        }
        return std::nullopt;
    }
    return made;
}

}  // namespace support
