/*
 * Loads compiled zone files and answers what offset from UTC applies at a given moment. named()
 * checks the name, reads the file and has parse() turn it into Rules, which a process-wide cache
 * keeps and TimeZone copies share without changing them. offsetAt() then needs just a binary
 * search in those Rules. Whatever goes wrong on the way, be it a bad name, a missing file or
 * malformed bytes, ends as nothing from named(), which local() replaces with UTC.
 */
#include "platform/foundation/TimeZone.h"

#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace plat {

namespace {

constexpr const char* kZoneDirectory = "/usr/share/zoneinfo/";

// The name is appended to kZoneDirectory, so a leading '/' or a ".." is refused to keep the joined
// path beneath that folder. "America/New_York" and "Etc/GMT+5" pass.
bool isZoneName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.find("..") != std::string::npos) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
               c == '-' || c == '+';
    });
}

// Cursor over big-endian fields. big() does not check the length, so has() must have covered the
// bytes beforehand. It refers to the vector without copying, so the vector must outlive it.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool has(size_t n) const { return m_pos + n <= m_bytes.size(); }
    bool skip(size_t n) {
        if (!has(n)) {
            return false;
        }
        m_pos += n;
        return true;
    }
    uint64_t big(size_t width) {
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i) {
            v = (v << 8) | m_bytes[m_pos++];
        }
        return v;
    }
    size_t pos() const { return m_pos; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_pos = 0;
};

}  // namespace

TimeZone::TimeZone(std::string name, std::shared_ptr<const Rules> rules)
    : m_name(std::move(name)), m_rules(std::move(rules)) {}

std::shared_ptr<const TimeZone::Rules> TimeZone::parse(const std::vector<uint8_t>& bytes) {
    Reader r(bytes);
    // Header: magic, version, 15 reserved bytes, six counts. Version 2 and later repeat the data
    // with 64-bit times after the 32-bit block; prefer that.
    auto readHeader = [&](uint32_t counts[6], char& version) {
        if (!r.has(44) || bytes[r.pos()] != 'T' || bytes[r.pos() + 1] != 'Z' || bytes[r.pos() + 2] != 'i' ||
            bytes[r.pos() + 3] != 'f') {
            return false;
        }
        version = static_cast<char>(bytes[r.pos() + 4]);
        // Steps over magic, version and reserved bytes (4 + 1 + 15); the six 4-byte counts
        // complete the 44 bytes checked above.
        r.skip(20);
        for (int i = 0; i < 6; ++i) {
            counts[i] = static_cast<uint32_t>(r.big(4));
        }
        return true;
    };
    uint32_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    char version = 0;
    if (!readHeader(c, version)) {
        return nullptr;
    }
    size_t timeWidth = 4;
    if (version >= '2') {
        // Size of the 32-bit block: each transition takes 4 bytes of time and 1 of type index,
        // each type 6, each leap second 8. The second header then overwrites the counts.
        size_t v1 = size_t(c[3]) * 5 + size_t(c[4]) * 6 + c[5] + size_t(c[2]) * 8 + c[1] + c[0];
        if (!r.skip(v1) || !readHeader(c, version)) {
            return nullptr;
        }
        timeWidth = 8;
    }
    const uint32_t timecnt = c[3], typecnt = c[4];
    // This one check covers all the reads below. With 64-bit times, 2 transitions and 2 types need
    // 2 * 9 + 2 * 6 = 30 bytes. At least one type must exist because initialOffset is taken from
    // the list.
    if (typecnt == 0 || typecnt > 256 || !r.has(size_t(timecnt) * (timeWidth + 1) + size_t(typecnt) * 6)) {
        return nullptr;
    }
    auto rules = std::make_shared<Rules>();
    for (uint32_t i = 0; i < timecnt; ++i) {
        uint64_t raw = r.big(timeWidth);
        // 32-bit times go through int32_t to keep their sign: 0xFFFFFFFF is one second before
        // 1970, not a moment in 2106.
        rules->transitions.push_back(timeWidth == 8 ? static_cast<int64_t>(raw)
                                                    : static_cast<int64_t>(static_cast<int32_t>(raw)));
    }
    for (uint32_t i = 0; i < timecnt; ++i) {
        uint8_t index = static_cast<uint8_t>(r.big(1));
        if (index >= typecnt) {
            return nullptr;
        }
        rules->typeIndex.push_back(index);
    }
    std::vector<bool> dst;
    for (uint32_t i = 0; i < typecnt; ++i) {
        rules->offsets.push_back(static_cast<int32_t>(static_cast<uint32_t>(r.big(4))));
        dst.push_back(r.big(1) != 0);
        r.skip(1);
    }
    // Before the first transition: the first standard-time type.
    auto firstStandard = std::find(dst.begin(), dst.end(), false);
    // If every type is daylight saving, type 0 is used.
    rules->initialOffset = rules->offsets[firstStandard == dst.end() ? 0 : firstStandard - dst.begin()];
    // offsetAt() searches by bisection, which needs ascending times.
    if (!std::is_sorted(rules->transitions.begin(), rules->transitions.end())) {
        return nullptr;
    }
    return rules;
}

std::optional<TimeZone> TimeZone::named(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Rules>> cache;
    if (name == "UTC" || name == "GMT") {
        return utc();
    }
    if (!isZoneName(name)) {
        return std::nullopt;
    }
    // Held while the file is read, so two threads asking for the same zone do not both load it.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(name);
    if (found == cache.end()) {
        auto bytes = files::readFile(std::string(kZoneDirectory) + name);
        // A failure is cached as a null pointer, so an unknown zone is not looked up on disk
        // again.
        found = cache.emplace(name, bytes ? parse(*bytes) : nullptr).first;
    }
    if (!found->second) {
        return std::nullopt;
    }
    return TimeZone(name, found->second);
}

TimeZone TimeZone::utc() {
    // Default Rules have no transitions and an initialOffset of 0, so offsetAt() gives 0 for every
    // moment.
    static const auto rules = std::make_shared<const Rules>();
    return TimeZone("UTC", rules);
}

TimeZone TimeZone::local() {
    return named(DeviceInfo::shared().timeZoneName()).value_or(utc());
}

// Finds the first transition later than the moment; the one before it is in force. With
// transitions at 100 and 200, moment 100 already uses the first one's type, while 99 comes before
// both and gets initialOffset.
int32_t TimeZone::offsetAt(int64_t unixSeconds) const {
    const auto& t = m_rules->transitions;
    auto after = std::upper_bound(t.begin(), t.end(), unixSeconds);
    if (after == t.begin()) {
        return m_rules->initialOffset;
    }
    return m_rules->offsets[m_rules->typeIndex[static_cast<size_t>(after - t.begin() - 1)]];
}

}  // namespace plat
