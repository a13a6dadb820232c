/*
 * Both functions go through one formatter, so their texts share a format.
 */
#include "app/receivers/DateText.h"

namespace DateText {

std::string getTimeString(const plat::Date& date) {
    return date.localString();
}

std::string getLocalDateTimeString() {
    return getTimeString(plat::Date::now());
}

}  // namespace DateText
