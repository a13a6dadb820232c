#include "platform/foundation/Localized.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/StringsFile.h"

#include <map>
#include <mutex>

namespace plat {

std::string localized(const std::string& englishText) {
    static std::mutex mutex;
    static std::map<std::string, std::map<std::string, std::string>> tables;  // by file path

    auto file = Bundle::main().pathForResource("Localizable", "strings", DeviceInfo::shared().language() + ".lproj");
    if (!file) {
        return englishText;
    }
    std::lock_guard<std::mutex> lock(mutex);
    auto table = tables.find(file->string());
    if (table == tables.end()) {
        auto bytes = files::readFile(*file);
        auto parsed = bytes ? StringsFile::parse(*bytes) : std::nullopt;
        table = tables.emplace(file->string(), parsed.value_or(std::map<std::string, std::string>{})).first;
    }
    auto entry = table->second.find(englishText);
    return entry == table->second.end() ? englishText : entry->second;
}

}  // namespace plat
