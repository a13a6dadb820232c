#pragma once
// The app's folders under its home: LUMORA_HOME, else $XDG_DATA_HOME/lumora, else
// ~/.local/share/lumora. Each folder is made the first time it is asked for.

#include <filesystem>

namespace plat::paths {

std::filesystem::path home();
// Where home() is, without making it.
std::filesystem::path homeLocation();
std::filesystem::path documents();
std::filesystem::path applicationSupport();
std::filesystem::path caches();
std::filesystem::path temporary();
std::filesystem::path preferences();

}  // namespace plat::paths
