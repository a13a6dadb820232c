#pragma once
// The app's bundle: the resources folder with Info.plist and named resources. The main bundle is
// found from LUMORA_BUNDLE, else <prefix>/share/lumora/resources beside the installed program,
// else the source tree's resources folder.

#include "platform/foundation/Value.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace plat {

class Bundle {
public:
    static Bundle& main();
    static void resetForTesting();

    explicit Bundle(std::filesystem::path root);
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::filesystem::path& bundlePath() const { return m_root; }

    // The Info.plist dictionary; an empty dictionary when it is missing or unreadable.
    Value infoDictionary() const;
    // The Info.plist value under key; null when absent.
    Value infoValue(const std::string& key) const;
    // infoValue as text, or nothing when absent or not a string.
    std::optional<std::string> infoString(const std::string& key) const;

    // The file <directory>/<name>.<type> inside the bundle, when it exists. type may be empty when
    // name carries its extension. Names that would leave the bundle find nothing.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type,
                                                         const std::string& directory = "") const;

private:
    std::filesystem::path m_root;
    mutable std::once_flag m_infoOnce;
    mutable Value m_info;
};

}  // namespace plat
