/*
 * Formats a given date, or the current moment, as local-time text.
 */
#include "app/receivers/String.h"

namespace String {

std::string getTimeString(const plat::Date& date) {
    return date.localString();
}

std::string getLocalDateTimeString() {
    return getTimeString(plat::Date::now());
}

}  // namespace String
