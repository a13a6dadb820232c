/*
 * Keeps user preferences in two layers: values set by the program, saved as a JSON file, and
 * registered defaults, held in memory alone. Reads go through objectForKey(), which prefers the
 * stored layer, and the typed getters convert what it returns. Changes to either layer go through
 * apply(), which compares effective values before and after and tells the observers of a key that
 * changed. m_mutex guards both layers, the dirty flag and the observer list; methods ending in
 * Locked expect the caller to hold it.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DataValue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ReplaceableShared.h"

#include <strings.h>
#include <cstdlib>
#include <memory>

namespace plat {

namespace {

ReplaceableShared<UserDefaults>& standardSlot() {
    static ReplaceableShared<UserDefaults> defaults;
    return defaults;
}

// Text counts by its leading number: "12abc" gives 12 and "abc" gives 0. Arrays, objects and null
// give 0.
double numberOf(const Value& value) {
    if (value.isBool()) {
        return value.asBool() ? 1.0 : 0.0;
    }
    if (value.isNumeric()) {
        return value.asDouble();
    }
    if (value.isString()) {
        return std::strtod(value.asCString(), nullptr);
    }
    return 0.0;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    return standardSlot().get([] { return std::make_unique<UserDefaults>(standardFile()); });
}

void UserDefaults::resetForTesting() {
    standardSlot().replace();
}

std::filesystem::path UserDefaults::standardFile() {
    std::string name = Bundle::main().infoString("CFBundleIdentifier").value_or("lumora");
    // The identifier becomes a file name, so one that would point into another folder or start
    // with a dot is replaced by the default name.
    if (name.empty() || name.find('/') != std::string::npos || name.front() == '.') {
        name = "lumora";
    }
    return paths::preferences() / (name + ".json");
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_file(std::move(file)), m_stored(Json::objectValue), m_registered(Json::objectValue) {
    std::error_code ec;
    // A missing file is the normal first start and is not logged, unlike one that exists but
    // cannot be read or is no JSON object.
    if (!std::filesystem::exists(m_file, ec)) {
        return;
    }
    auto bytes = files::readFile(m_file);
    auto stored = bytes ? parseJson(*bytes, true) : std::nullopt;
    if (stored && stored->isObject()) {
        m_stored = std::move(*stored);
    } else {
        log("user defaults: cannot read " + m_file.string() + ", starting empty");
    }
}

// Merges into the registered layer: later calls overwrite equal keys and keep the others. Nothing
// is written to disk, so defaults must be registered again in each run. A key that also has a
// stored value shows no change to observers.
void UserDefaults::registerDefaults(const Value& dictionary) {
    if (!dictionary.isObject()) {
        return;
    }
    apply(dictionary.getMemberNames(), [&] {
        for (const auto& key : dictionary.getMemberNames()) {
            m_registered[key] = dictionary[key];
        }
    });
}

// Returns copies, so the result stays valid once the caller releases the lock.
std::optional<Value> UserDefaults::effectiveLocked(const std::string& key) const {
    if (const Value* v = findMember(m_stored, key)) {
        return *v;
    }
    if (const Value* v = findMember(m_registered, key)) {
        return *v;
    }
    return std::nullopt;
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return effectiveLocked(key);
}

// Saves the file on each call, even for an unchanged value. Null is not stored but removes the
// key.
void UserDefaults::setObject(const Value& value, const std::string& forKey) {
    if (value.isNull()) {
        removeObjectForKey(forKey);
        return;
    }
    apply({forKey}, [&] {
        m_stored[forKey] = value;
        // Set before writing, so a failed write leaves it true and synchronize() can try again.
        m_dirty = true;
        writeLocked();
    });
}

// Afterwards a registered default for the key shows through again, and observers receive that
// value. A key that is not stored causes no write.
void UserDefaults::removeObjectForKey(const std::string& key) {
    apply({key}, [&] {
        if (m_stored.isMember(key)) {
            m_stored.removeMember(key);
            m_dirty = true;
            writeLocked();
        }
    });
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) {
        return false;
    }
    if (value->isString()) {
        const char* text = value->asCString();
        // Besides "yes" and "true" in any case, text is true when it starts with a non-zero
        // integer: "1" and "-3" are true, "no" and "" are false.
        return strcasecmp(text, "yes") == 0 || strcasecmp(text, "true") == 0 || std::strtoll(text, nullptr, 10) != 0;
    }
    return numberOf(*value) != 0.0;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) {
        return 0;
    }
    if (value->isIntegral() && !value->isBool()) {
        // An integral value that does not fit Int64 can only be too large, so it is capped.
        return value->isInt64() ? value->asInt64() : INT64_MAX;
    }
    if (value->isString()) {
        return std::strtoll(value->asCString(), nullptr, 10);
    }
    double d = numberOf(*value);
    // Converting a double outside the int64_t range is undefined, so the limits sit just inside
    // 2^63, about 9.22e18. 1e300 gives INT64_MAX, and 2.7 is cut to 2.
    return d >= 9.2e18 ? INT64_MAX : d <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(d);
}

float UserDefaults::floatForKey(const std::string& key) const {
    return static_cast<float>(doubleForKey(key));
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value ? numberOf(*value) : 0.0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) {
        return std::nullopt;
    }
    if (value->isString()) {
        return value->asString();
    }
    // Numbers come back as text, so 42 gives "42"; booleans, arrays and objects give nothing.
    if (value->isNumeric() && !value->isBool()) {
        return value->isIntegral() ? value->asString() : writeJson(*value);
    }
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value ? dataFromValue(*value) : std::nullopt;
}

void UserDefaults::setBool(bool value, const std::string& forKey) {
    setObject(Value(value), forKey);
}

void UserDefaults::setInteger(int64_t value, const std::string& forKey) {
    setObject(Value(static_cast<Json::Int64>(value)), forKey);
}

void UserDefaults::setFloat(float value, const std::string& forKey) {
    // Widening to double is exact, so floatForKey() can narrow it back to the same float.
    setObject(Value(static_cast<double>(value)), forKey);
}

void UserDefaults::setDouble(double value, const std::string& forKey) {
    setObject(Value(value), forKey);
}

void UserDefaults::setString(const std::string& value, const std::string& forKey) {
    setObject(Value(value), forKey);
}

void UserDefaults::setData(const Data& value, const std::string& forKey) {
    setObject(dataValue(value), forKey);
}

// Setters write at once, so there is work here only after a failed write. True means nothing is
// left to save.
bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_dirty || writeLocked();
}

// Writes the stored layer alone. m_dirty is cleared on success and otherwise stays as it was.
bool UserDefaults::writeLocked() {
    if (files::writeFileAtomically(m_file, writeJson(m_stored))) {
        m_dirty = false;
        return true;
    }
    log("user defaults: cannot write " + m_file.string());
    return false;
}

// The observer is not called with the current value, only on later changes. The token is what
// removeObserver() needs.
uint64_t UserDefaults::addObserver(const std::string& key, Observer observer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t token = m_nextToken++;
    m_observers.emplace(token, std::make_pair(key, std::move(observer)));
    return token;
}

// An apply() already running on another thread holds its own copy of the observer and may still
// call it after this returns.
void UserDefaults::removeObserver(uint64_t token) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observers.erase(token);
}

// Runs the mutation under the lock and notifies afterwards. If "volume" is registered as 5,
// storing 8 reports 8 and removing it reports 5. The mutation must touch the members directly,
// because the public methods would lock m_mutex a second time.
void UserDefaults::apply(const std::vector<std::string>& keys, const std::function<void()>& mutation) {
    std::vector<std::pair<Observer, std::optional<Value>>> calls;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<std::string, std::optional<Value>> before;
        for (const auto& [token, observed] : m_observers) {
            for (const auto& key : keys) {
                // Old values are copied just for observed keys, and once per key however many
                // observers it has.
                if (observed.first == key && !before.count(key)) {
                    before[key] = effectiveLocked(key);
                }
            }
        }
        mutation();
        for (const auto& [key, old] : before) {
            auto now = effectiveLocked(key);
            if (now == old) {
                continue;
            }
            for (const auto& [token, observed] : m_observers) {
                if (observed.first == key) {
                    calls.emplace_back(observed.second, now);
                }
            }
        }
    }
    // Called with the lock released, so an observer may itself read or set defaults without
    // blocking on m_mutex.
    for (const auto& [observer, value] : calls) {
        observer(value);
    }
}

}  // namespace plat
