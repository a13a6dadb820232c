/*
 * Answers location requests from a setting instead of a device. The setting's text is parsed anew
 * for each query and each start, and a start queues one answer for the main queue, carrying the
 * mode read at that moment. A running number ties each queued answer to its start.
 */
#include "platform/services/LocationManager.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Settings.h"

#include <cstdlib>

namespace plat::services {

namespace {

// The code is used for every kind but Fixed; it begins as unknown, so a start while disabled
// reports "location unknown" to the delegate.
struct Mode {
    enum class Kind { Disabled, Denied, Fixed, Failing } kind = Kind::Disabled;
    Location fix;
    long code = kCLErrorLocationUnknown;
};

// Reads "locationMode"; anything unreadable counts as disabled.
Mode currentMode() {
    std::string text = plat::Settings::shared().string(plat::SettingKeys::locationMode, "disabled");
    Mode mode;
    if (text == "denied") {
        mode.kind = Mode::Kind::Denied;
        mode.code = kCLErrorDenied;
    } else if (text.rfind("fixed:", 0) == 0) {
        // Skips the six characters of "fixed:". For "fixed:52.5,13.4" the first strtod stops at
        // the comma and the second must reach the end of the text; "fixed:52.5," has no second
        // number and stays disabled.
        const char* start = text.c_str() + 6;
        char* end = nullptr;
        mode.fix.latitude = std::strtod(start, &end);
        if (end && *end == ',') {
            char* last = nullptr;
            mode.fix.longitude = std::strtod(end + 1, &last);
            if (last && *last == '\0' && last != end + 1) {
                mode.kind = Mode::Kind::Fixed;
            }
        }
    } else if (text.rfind("failing:", 0) == 0) {
        char* end = nullptr;
        long code = std::strtol(text.c_str() + 8, &end, 10);
        // "failing:7" gives code 7; "failing:" and "failing:7x" stay disabled, since a number must
        // be there and nothing may follow it.
        if (end && *end == '\0' && end != text.c_str() + 8) {
            mode.kind = Mode::Kind::Failing;
            mode.code = code;
        }
    }
    return mode;
}

plat::Error locationError(long code) {
    const char* text = code == kCLErrorLocationUnknown ? "The location is unknown."
                       : code == kCLErrorDenied        ? "Access to the location is denied."
                                                       : "The location could not be found.";
    return plat::Error{kCLErrorDomain, code, plat::localized(text), plat::Value()};
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() {
    return std::shared_ptr<LocationManager>(new LocationManager());
}

bool LocationManager::locationServicesEnabled() {
    return currentMode().kind != Mode::Kind::Disabled;
}

AuthorizationStatus LocationManager::authorizationStatus() {
    switch (currentMode().kind) {
        case Mode::Kind::Disabled:
            return AuthorizationStatus::NotDetermined;
        case Mode::Kind::Denied:
            return AuthorizationStatus::Denied;
        default:
            return AuthorizationStatus::AuthorizedWhenInUse;
    }
}

void LocationManager::startUpdatingLocation() {
    m_updating = true;
    unsigned start = ++m_start;
    Mode mode = currentMode();
    DispatchQueue::main().async([weak = weak_from_this(), start, mode] {
        auto self = weak.lock();
        // After start, stop, start the number is 3, so the first start's answer, carrying 1, is
        // dropped and only the last is delivered.
        if (!self || start != self->m_start || !self->m_updating) {
            return;
        }
        auto d = self->delegate();
        if (mode.kind == Mode::Kind::Fixed) {
            // Empty for the first fix. The last fix outlives a stop and is recorded even without a
            // delegate, so the next start reports it as the old position.
            auto old = self->m_last;
            self->m_last = mode.fix;
            if (d) {
                d->locationManagerDidUpdateToLocationFromLocation(*self, mode.fix, old);
            }
        } else if (d) {
            d->locationManagerDidFailWithError(*self, locationError(mode.code));
        }
    });
}

void LocationManager::stopUpdatingLocation() {
    m_updating = false;
    // Moves the number on, so an answer already queued no longer matches.
    ++m_start;
}

}  // namespace plat::services
