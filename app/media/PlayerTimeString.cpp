/*
 * Splits the count into padded fields: 3725 gives 01:02:05, and 100 hours or more simply widen the
 * first field.
 */
#include "app/media/PlayerTimeString.h"

#include <cstdio>

std::string playerTimeStringWithSeconds(uint64_t seconds) {
    const auto t = uint32_t(seconds);
    const unsigned hours = t >= 3600 ? t / 3600 : 0;
    const unsigned minutes = t >= 3600 ? (t / 60) % 60 : t / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", hours, minutes, unsigned(t % 60));
    return text;
}
