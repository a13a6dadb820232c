#pragma once
// The app's user defaults: stored values, kept in a JSON file under Library/Preferences and
// rewritten atomically on every change, over a registration domain that is never stored. An
// observer of a key is called on the setting thread once per change of the key's effective value.

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class UserDefaults {
public:
    // The new effective value of the key; nothing when it was removed and has no registered default.
    using Observer = std::function<void(const std::optional<Value>& newValue)>;

    static UserDefaults& standard();
    static void resetForTesting();
    static std::filesystem::path standardFile();

    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Merges the dictionary's entries into the registration domain.
    void registerDefaults(const Value& dictionary);

    std::optional<Value> objectForKey(const std::string& key) const;
    // A null value removes the key.
    void setObject(const Value& value, const std::string& forKey);
    void removeObjectForKey(const std::string& key);

    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;

    void setBool(bool value, const std::string& forKey);
    void setInteger(int64_t value, const std::string& forKey);
    void setFloat(float value, const std::string& forKey);
    void setDouble(double value, const std::string& forKey);
    void setString(const std::string& value, const std::string& forKey);
    void setData(const Data& value, const std::string& forKey);

    // Writes the stored values if an earlier write failed; true when the file is up to date.
    bool synchronize();

    uint64_t addObserver(const std::string& key, Observer observer);
    void removeObserver(uint64_t token);

private:
    std::optional<Value> effectiveLocked(const std::string& key) const;
    bool writeLocked();
    // Runs mutation under the lock, then calls the observers of those keys whose value changed.
    void apply(const std::vector<std::string>& keys, const std::function<void()>& mutation);

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;  // guards everything below
    Value m_stored;
    Value m_registered;
    bool m_dirty = false;
    uint64_t m_nextToken = 1;
    std::map<uint64_t, std::pair<std::string, Observer>> m_observers;
};

}  // namespace plat
