#pragma once
// The location manager as the app uses it: enabled flag, authorisation status, when-in-use
// request, accuracy, start and stop, and a weak delegate told of a position (new and old) or a
// failure. Linux gives no position here; the setting "locationMode" decides what it answers:
// "disabled" (the default), "denied", "fixed:<latitude>,<longitude>" or "failing:<code>". Each
// start brings one answer, on the main queue.

#include "platform/foundation/Error.h"

#include <memory>
#include <optional>
#include <string>

namespace plat::services {

inline const std::string kCLErrorDomain = "kCLErrorDomain";
constexpr long kCLErrorLocationUnknown = 0;
constexpr long kCLErrorDenied = 1;

// CLAuthorizationStatus's values.
enum class AuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4
};

struct Location {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Location&) const = default;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // locationManager:didUpdateToLocation:fromLocation:
    virtual void locationManagerDidUpdateToLocationFromLocation(LocationManager&, const Location& /*newLocation*/,
                                                                const std::optional<Location>& /*oldLocation*/) {}
    // locationManager:didFailWithError:
    virtual void locationManagerDidFailWithError(LocationManager&, const plat::Error&) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static std::shared_ptr<LocationManager> create();

    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    std::shared_ptr<LocationManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    void requestWhenInUseAuthorization() { m_askedForAuthorization = true; }
    bool hasAskedForAuthorization() const { return m_askedForAuthorization; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

private:
    LocationManager() = default;

    std::weak_ptr<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = 0;
    bool m_askedForAuthorization = false;
    bool m_updating = false;
    unsigned m_start = 0;  // a stop or a newer start drops an older start's answer
    std::optional<Location> m_last;
};

}  // namespace plat::services
