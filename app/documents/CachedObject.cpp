#include "app/documents/CachedObject.h"

#include "platform/foundation/Date.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace {

int64_t cachedObjectNow() {
    return int64_t(std::trunc(plat::Date::now().timeIntervalSinceReferenceDate()));
}

}  // namespace

CachedObject::CachedObject(Bytes data)
    : m_createTime(cachedObjectNow()), m_expiredInSeconds(kDefaultExpiredInSeconds), m_data(std::move(data)) {}

CachedObject::CachedObject(Bytes data, const std::optional<std::string>& expiredInSeconds)
    : m_createTime(cachedObjectNow()),
      m_expiredInSeconds(expiredInSeconds ? lifetimeFrom(*expiredInSeconds) : 0),
      m_data(std::move(data)) {}

int32_t CachedObject::lifetimeFrom(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = std::min(kLimit, value * 10 + (text[at] - '0'));
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return int32_t(value);
}

bool CachedObject::isExpired() const {
    return plat::Date::now().timeIntervalSinceReferenceDate() - double(m_createTime + m_expiredInSeconds) > 0;
}
