/*
 * Finds the app's resources folder, reads its Info.plist once on demand and looks up resource
 * files by name. The main bundle lives in a shared slot that tests can replace, while other
 * bundles are built directly from a folder. Value lookups all go through the cached dictionary,
 * and file lookups are checked against leaving the folder before the disk is touched.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/ReplaceableShared.h"

#include <cstdlib>
#include <memory>

namespace plat {

namespace {

ReplaceableShared<Bundle>& mainSlot() {
    static ReplaceableShared<Bundle> bundle;
    return bundle;
}

std::filesystem::path mainBundlePath() {
    // An empty variable counts as unset. A set one is used as it is, without looking for an
    // Info.plist.
    if (const char* env = std::getenv("LUMORA_BUNDLE"); env && *env) {
        return env;
    }
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the program: /usr/bin/app leads to /usr/share/lumora/resources. The
        // folder is taken only if it holds an Info.plist.
        auto installed = exe.parent_path().parent_path() / "share" / "lumora" / "resources";
        if (std::filesystem::exists(installed / "Info.plist", ec)) {
            return installed;
        }
    }
    return LUMORA_SOURCE_BUNDLE;
}

// True when a relative resource name stays inside the bundle: no root, no "..".
bool staysInside(const std::filesystem::path& relative) {
    // Joining a rooted path to the bundle's root would drop the root altogether.
    if (relative.has_root_path()) {
        return false;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

Bundle& Bundle::main() {
    return mainSlot().get([] { return std::make_unique<Bundle>(mainBundlePath()); });
}

void Bundle::resetForTesting() {
    mainSlot().replace();
}

Bundle::Bundle(std::filesystem::path root) : m_root(std::move(root)) {}

Value Bundle::infoDictionary() const {
    // Runs once even with several threads calling, so later changes to the file go unseen by this
    // object. A missing file or one that is not a dictionary is remembered as empty.
    std::call_once(m_infoOnce, [this] {
        auto info = PropertyList::readFile(m_root / "Info.plist");
        m_info = info && info->isObject() ? std::move(*info) : Value(Json::objectValue);
    });
    return m_info;
}

Value Bundle::infoValue(const std::string& key) const {
    // Called only to fill m_info; the returned value is not used.
    infoDictionary();
    const Value* value = findMember(m_info, key);
    return value ? *value : Value();
}

std::optional<std::string> Bundle::infoString(const std::string& key) const {
    Value value = infoValue(key);
    return value.isString() ? std::optional<std::string>(value.asString()) : std::nullopt;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                             const std::string& directory) const {
    if (name.empty()) {
        return std::nullopt;
    }
    // A rooted name replaces the directory when joined, so the check has to look at the joined
    // path. Without a type no dot is added.
    std::filesystem::path relative = std::filesystem::path(directory) / (type.empty() ? name : name + "." + type);
    if (!staysInside(relative)) {
        return std::nullopt;
    }
    auto path = m_root / relative;
    std::error_code ec;
    // The error code overload keeps file system errors from throwing; a folder of that name finds
    // nothing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace plat
