#pragma once
// A time zone of the system's zone database (/usr/share/zoneinfo), read once per zone: the offset
// from UTC at any moment, daylight saving included.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class TimeZone {
public:
    // Nothing when the name is not a zone of the database.
    static std::optional<TimeZone> named(const std::string& name);
    static TimeZone utc();
    // The zone of DeviceInfo's time-zone name; UTC when the database does not know it.
    static TimeZone local();

    const std::string& name() const { return m_name; }
    // Seconds east of UTC at the given moment (seconds since 1970).
    int32_t offsetAt(int64_t unixSeconds) const;

private:
    struct Rules {
        std::vector<int64_t> transitions;  // ascending
        std::vector<uint8_t> typeIndex;    // the type that starts at each transition
        std::vector<int32_t> offsets;      // per type
        int32_t initialOffset = 0;         // before the first transition
    };

    TimeZone(std::string name, std::shared_ptr<const Rules> rules);
    static std::shared_ptr<const Rules> parse(const std::vector<uint8_t>& bytes);

    std::string m_name;
    std::shared_ptr<const Rules> m_rules;
};

}  // namespace plat
