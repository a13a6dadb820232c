#pragma once
// The app-information record of the connected receiver's kind, kept in the user defaults under
// the kind's key. A start refreshes the record, fills in the phone's address (dongles and
// projectors: the receiver's address page; the other kinds: the vendor identifier) and its
// position, then hands the encrypted record to the delegate. Without location services, or after
// a position failure, the record goes out with the location it holds; each of those two cases
// shows its alert once per process.

#include "app/cloud/ZKSchemaBaseInfoController.h"
#include "platform/foundation/Error.h"
#include "platform/services/LocationManager.h"

#include <functional>
#include <optional>

class ZKSchemaAppInfoController : public ZKSchemaBaseInfoController, public plat::services::LocationManagerDelegate {
public:
    static constexpr const char* kClassName = "ZKSchemaAppInfoController";
    // The address page is read whole; a longer answer counts as a failure.
    static constexpr uint64_t kMaximumAddressPage = 1024;

    using CompletionBlock = std::function<void(const std::optional<plat::Error>& error)>;

    static std::shared_ptr<ZKSchemaAppInfoController> create(std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate,
                                                             const std::optional<Parameters>& parameters);

    std::string className() const override { return kClassName; }
    // The user-defaults key of this kind's record.
    virtual std::string recordKey() const;

    std::optional<plat::Value> infoDictionary() override;
    void startSchemaInfoUpdate() override;
    void setSchemaInfoObject(const plat::Value& value, const std::string& forKey) override;

    void updateiDeviceMacFromDevice(const std::shared_ptr<ZKPrototypeDevice>& device, CompletionBlock completionBlock);
    static std::string iDeviceUUID();
    void updateiDeviceLocation();

    void locationManagerDidUpdateToLocationFromLocation(
        plat::services::LocationManager& manager, const plat::services::Location& newLocation,
        const std::optional<plat::services::Location>& oldLocation) override;
    void locationManagerDidFailWithError(plat::services::LocationManager& manager, const plat::Error& error) override;

    std::shared_ptr<plat::services::LocationManager> locationManager() const { return m_locationManager; }
    void setLocationManager(std::shared_ptr<plat::services::LocationManager> manager) {
        m_locationManager = std::move(manager);
    }

    // The two once-per-process alerts may show again.
    static void resetAlertsForTesting();

protected:
    using ZKSchemaBaseInfoController::ZKSchemaBaseInfoController;
    void init() override;
    // The other kinds need a receiver at the start and report the vendor identifier.
    virtual bool usesVendorIdentifier() const { return false; }

private:
    friend class ZKSchemaBaseInfoController;
    std::shared_ptr<plat::services::LocationManager> m_locationManager;
};
