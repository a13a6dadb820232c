/*
 * Translates English text through a .strings table chosen by the device language at each call.
 * Each file is parsed once and then kept for the rest of the run under its path, so a change of
 * language simply selects another cached table.
 */
#include "platform/foundation/Localized.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/StringsFile.h"

#include <map>
#include <mutex>

namespace plat {

std::string localized(const std::string& englishText) {
    return localized(englishText, "Localizable");
}

std::string localized(const std::string& englishText, const std::string& table) {
    static std::mutex mutex;
    static std::map<std::string, std::map<std::string, std::string>> tables;  // by file path

    auto file = Bundle::main().pathForResource(table, "strings", DeviceInfo::shared().language() + ".lproj");
    if (!file) {
        return englishText;
    }
    std::lock_guard<std::mutex> lock(mutex);
    auto entries = tables.find(file->string());
    if (entries == tables.end()) {
        auto bytes = files::readFile(*file);
        auto parsed = bytes ? StringsFile::parse(*bytes) : std::nullopt;
        // A file that cannot be read or parsed is cached as an empty table, so it is not tried
        // again and its lookups return the English text.
        entries = tables.emplace(file->string(), parsed.value_or(std::map<std::string, std::string>{})).first;
    }
    auto entry = entries->second.find(englishText);
    return entry == entries->second.end() ? englishText : entry->second;
}

}  // namespace plat
