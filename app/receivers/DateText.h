#pragma once
// Dates as text, "yyyy-MM-dd HH:mm:ss" in the device's time zone.

#include "platform/foundation/Date.h"

#include <string>

namespace DateText {

std::string getTimeString(const plat::Date& date);
// The current moment on the app's clock.
std::string getLocalDateTimeString();

}  // namespace DateText
