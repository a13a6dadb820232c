#pragma once
// Whole-file reading and atomic writing. An atomic write goes to a temporary file beside the
// target and is renamed over it, so a failed write leaves the old file as it was.

#include "platform/foundation/Data.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace plat::files {

std::optional<Data> readFile(const std::filesystem::path& path);

bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes);
bool writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// Replaces the rename step of atomic writes (nullptr restores the real one); returns 0 on success.
using RenameFunction = std::function<int(const char* from, const char* to)>;
void setRenameForTesting(RenameFunction rename);

}  // namespace plat::files
