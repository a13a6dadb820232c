/*
 * Builds dates from the wall clock or from either epoch, and prints them by shifting to the zone's
 * local seconds, splitting those into days and seconds of the day, and turning the days into a
 * calendar date.
 */
#include "platform/foundation/Date.h"

#include "platform/core/Clock.h"

#include <cmath>
#include <cstdio>

namespace plat {

namespace {

// Days since 1970-01-01 to a proleptic Gregorian year, month and day.
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    // Years are counted from 1 March here, which puts the leap day last. Day 0 becomes 719468: era
    // 4, day 135080 of the era, year 369 of it, day 306 of that year, which gives 1 January 1970.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

Date Date::now() {
    return fromTimeIntervalSince1970(Clock::wallNow());
}

Date Date::fromTimeIntervalSince1970(double seconds) {
    Date date;
    date.m_seconds = seconds;
    return date;
}

Date Date::fromTimeIntervalSinceReferenceDate(double seconds) {
    return fromTimeIntervalSince1970(seconds + kTimeIntervalBetween1970AndReferenceDate);
}

double Date::timeIntervalSinceNow() const {
    return m_seconds - Clock::wallNow();
}

std::string Date::formatted(const TimeZone& zone) const {
    double whole = std::floor(m_seconds);
    // NaN, infinity and huge values print as the epoch, since casting them to an integer could be
    // undefined.
    if (!std::isfinite(whole) || std::fabs(whole) > 1e15) {
        whole = 0;
    }
    int64_t utc = static_cast<int64_t>(whole);
    int64_t local = utc + zone.offsetAt(utc);
    // Rounds down for negative times too: -1 gives day -1 and second 86399, which is 23:59:59.
    int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    int64_t secondOfDay = local - days * 86400;
    int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(year), month, day,
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

std::string Date::localString() const {
    return formatted(TimeZone::local());
}

}  // namespace plat
