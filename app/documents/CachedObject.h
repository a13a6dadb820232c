#pragma once
// One page kept by the web-page proxy: the fetched bytes (none when the fetch failed), when they
// were kept and for how many seconds. Times are whole seconds since the reference date
// (2001-01-01 UTC) on plat::Clock.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CachedObject {
public:
    static constexpr int32_t kDefaultExpiredInSeconds = 30;
    using Bytes = std::shared_ptr<const plat::Data>;

    explicit CachedObject(Bytes data);
    // The lifetime is the text's leading integer (see lifetimeFrom); none gives 0.
    CachedObject(Bytes data, const std::optional<std::string>& expiredInSeconds);

    // The leading integer of a text (leading blanks and a sign allowed), saturated to 32 bits;
    // 0 when the text does not start with a number.
    static int32_t lifetimeFrom(const std::string& text);

    int64_t createTime() const { return m_createTime; }
    void setCreateTime(int64_t seconds) { m_createTime = seconds; }
    int32_t expiredInSeconds() const { return m_expiredInSeconds; }
    void setExpiredInSeconds(int32_t seconds) { m_expiredInSeconds = seconds; }
    const Bytes& data() const { return m_data; }
    void setData(Bytes data) { m_data = std::move(data); }

    bool isExpired() const;

private:
    int64_t m_createTime;
    int32_t m_expiredInSeconds;
    Bytes m_data;
};
