/*
 * Answers typed settings from one JSON file that is read once, when the instance is built.
 * shared() makes that instance on first use, so edits to the file afterwards show only in a new
 * instance. Every getter goes through find and returns the caller's fallback when the key is
 * missing or its value is of the wrong kind.
 */
#include "platform/foundation/Settings.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ReplaceableShared.h"

#include <cstdlib>
#include <memory>

namespace plat {

namespace {

ReplaceableShared<Settings>& sharedSlot() {
    static ReplaceableShared<Settings> settings;
    return settings;
}

}  // namespace

Settings& Settings::shared() {
    // The instance is built while the slot's lock is held, so nothing the constructor runs may
    // call shared(), or it would deadlock.
    return sharedSlot().get([] { return std::make_unique<Settings>(defaultFile()); });
}

void Settings::resetForTesting() {
    sharedSlot().replace();
}

std::filesystem::path Settings::defaultFile() {
    if (const char* env = std::getenv("LUMORA_CONFIG"); env && *env) {
        return env;
    }
    // homeLocation is used rather than home, so looking for the settings creates no folder.
    return paths::homeLocation() / "config.json";
}

Settings::Settings(const std::filesystem::path& file) : m_values(Json::objectValue) {
    std::error_code ec;
    // A missing file is normal and stays silent; one that exists but cannot be used is logged.
    // Either way m_values stays an empty object and every getter gives its fallback.
    if (!std::filesystem::exists(file, ec)) {
        return;
    }
    auto bytes = files::readFile(file);
    auto values = bytes ? parseJson(*bytes) : std::nullopt;
    if (!values || !values->isObject()) {
        log("settings: ignoring " + file.string() + ": not a readable JSON object");
        return;
    }
    m_values = std::move(*values);
}

const Value* Settings::find(SettingKey key) const {
    return findMember(m_values, key.name());
}

bool Settings::has(SettingKey key) const {
    return find(key) != nullptr;
}

std::string Settings::string(SettingKey key, const std::string& fallback) const {
    const Value* v = find(key);
    return v && v->isString() ? v->asString() : fallback;
}

int64_t Settings::integer(SettingKey key, int64_t fallback) const {
    const Value* v = find(key);
    return v && v->isInt64() ? v->asInt64() : fallback;
}

double Settings::number(SettingKey key, double fallback) const {
    const Value* v = find(key);
    // A boolean is refused here, so true never reads as 1.
    return v && v->isNumeric() && !v->isBool() ? v->asDouble() : fallback;
}

bool Settings::boolean(SettingKey key, bool fallback) const {
    const Value* v = find(key);
    return v && v->isBool() ? v->asBool() : fallback;
}

}  // namespace plat
