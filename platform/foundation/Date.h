#pragma once
// A moment in time, read from plat::Clock's wall time. Seconds are kept as a double since
// 1970-01-01 00:00:00 UTC; the reference date is 2001-01-01 00:00:00 UTC.

#include "platform/foundation/TimeZone.h"

#include <compare>
#include <string>

namespace plat {

class Date {
public:
    static constexpr double kTimeIntervalBetween1970AndReferenceDate = 978307200.0;

    Date() = default;  // 1970-01-01 00:00:00 UTC
    static Date now();
    static Date fromTimeIntervalSince1970(double seconds);
    static Date fromTimeIntervalSinceReferenceDate(double seconds);

    double timeIntervalSince1970() const { return m_seconds; }
    double timeIntervalSinceReferenceDate() const { return m_seconds - kTimeIntervalBetween1970AndReferenceDate; }
    double timeIntervalSinceDate(const Date& other) const { return m_seconds - other.m_seconds; }
    double timeIntervalSinceNow() const;
    Date addingTimeInterval(double seconds) const { return fromTimeIntervalSince1970(m_seconds + seconds); }

    // "yyyy-MM-dd HH:mm:ss" in the given zone, or in the local zone (DeviceInfo's).
    std::string formatted(const TimeZone& zone) const;
    std::string localString() const;

    auto operator<=>(const Date&) const = default;

private:
    double m_seconds = 0.0;
};

}  // namespace plat
