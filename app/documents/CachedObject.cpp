/*
 * Holds bytes with their creation time and a lifetime in seconds, and counts them as expired once
 * the clock is past the sum of the two.
 */
#include "app/documents/CachedObject.h"

#include "app/receivers/ZKSocketDataParser.h"
#include "platform/foundation/Date.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int64_t cachedObjectNow() {
    return int64_t(std::trunc(plat::Date::now().timeIntervalSinceReferenceDate()));
}

}  // namespace

CachedObject::CachedObject(Bytes data)
    : m_createTime(cachedObjectNow()), m_expiredInSeconds(kDefaultExpiredInSeconds), m_data(std::move(data)) {}

// An absent lifetime means zero seconds here, not the default.
CachedObject::CachedObject(Bytes data, const std::optional<std::string>& expiredInSeconds)
    : m_createTime(cachedObjectNow()),
      m_expiredInSeconds(expiredInSeconds ? lifetimeFrom(*expiredInSeconds) : 0),
      m_data(std::move(data)) {}

int32_t CachedObject::lifetimeFrom(const std::string& text) {
    // Clamped before narrowing, so "3000000000" becomes 2147483647 instead of wrapping.
    return int32_t(std::clamp<int64_t>(ZKSocketDataParser::integerValue(text), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

bool CachedObject::isExpired() const {
    // Created at 100.9 with 10 seconds, it counts from 100 and expires just after 110.
    return plat::Date::now().timeIntervalSinceReferenceDate() - double(m_createTime + m_expiredInSeconds) > 0;
}
