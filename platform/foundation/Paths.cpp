/*
 * Works out the app's home from the environment on every call, with nothing cached, and hangs the
 * other folders below it. Except for homeLocation, which only computes a path, each public
 * function creates its folder before returning it.
 */
#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <system_error>

namespace plat::paths {

namespace {

std::filesystem::path environmentPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the next choice applies.
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path made(const std::filesystem::path& folder) {
    std::error_code ec;
    // A failure to create the folder is dropped and the path returned anyway; the caller meets the
    // error when it uses the folder.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace

std::filesystem::path homeLocation() {
    if (auto explicitHome = environmentPath("LUMORA_HOME"); !explicitHome.empty()) {
        return explicitHome;
    }
    if (auto data = environmentPath("XDG_DATA_HOME"); !data.empty()) {
        return data / "lumora";
    }
    auto user = environmentPath("HOME");
    if (user.empty()) {
        user = std::filesystem::temp_directory_path();
    }
    return user / ".local" / "share" / "lumora";
}

std::filesystem::path home() {
    return made(homeLocation());
}

std::filesystem::path documents() {
    return made(home() / "Documents");
}

std::filesystem::path applicationSupport() {
    return made(home() / "Library" / "Application Support");
}

std::filesystem::path caches() {
    return made(home() / "Library" / "Caches");
}

std::filesystem::path temporary() {
    return made(home() / "tmp");
}

std::filesystem::path preferences() {
    return made(home() / "Library" / "Preferences");
}

}  // namespace plat::paths
