#pragma once
// The one object that reports the app, the connected receiver and their use to the maker's cloud.
// For the receiver set last it holds one controller of each record kind and posts each finished
// record, as JSON, to the schema-push base plus the path of its kind; answers and failures are
// ignored. For dongles and projectors the app-information upload is followed by the receiver's
// information. Everything runs on the main thread.

#include "app/cloud/ZKLumoraSchemaBaseInfoDelegate.h"
#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>

class ZKPrototypeDevice;
class ZKSchemaAppInfoController;
class ZKSchemaDongleInfoController;
class ZKSchemaWebVideoInfoController;
class ZKSchemaWebVideoReportInfoController;

class ZKSchemaPushController : public ZKLumoraSchemaBaseInfoDelegate,
                               public std::enable_shared_from_this<ZKSchemaPushController> {
public:
    static std::shared_ptr<ZKSchemaPushController> sharedInstance();
    static void resetForTesting();

    std::shared_ptr<ZKPrototypeDevice> deviceHost() const { return m_deviceHost; }
    // Nothing happens for the receiver already held (the same object).
    void setDeviceHost(const std::shared_ptr<ZKPrototypeDevice>& device);
    bool deviceShouldUploadSchema(const std::shared_ptr<ZKPrototypeDevice>& device) const;
    void startUpdateInfos();
    void uploadInfo(const std::optional<plat::Value>& info, const std::optional<plat::URL>& baseURL,
                    const std::string& urlPath);
    void didInfoControllerFinishUpdate(const std::shared_ptr<ZKSchemaBaseInfoController>& controller,
                                       const std::optional<plat::Value>& Object) override;

    std::optional<plat::Value> appInfo() const;
    std::optional<plat::Value> dongleInfo() const;

    const std::shared_ptr<ZKSchemaAppInfoController>& appInfoController() const { return m_appInfoController; }
    const std::shared_ptr<ZKSchemaDongleInfoController>& dongleInfoController() const { return m_dongleInfoController; }
    const std::shared_ptr<ZKSchemaWebVideoInfoController>& webVideoInfoController() const {
        return m_webVideoInfoController;
    }
    const std::shared_ptr<ZKSchemaWebVideoReportInfoController>& webVideoReportController() const {
        return m_webVideoReportController;
    }

private:
    ZKSchemaPushController() = default;

    std::shared_ptr<ZKPrototypeDevice> m_deviceHost;
    std::shared_ptr<ZKSchemaAppInfoController> m_appInfoController;
    std::shared_ptr<ZKSchemaDongleInfoController> m_dongleInfoController;
    std::shared_ptr<ZKSchemaWebVideoInfoController> m_webVideoInfoController;
    std::shared_ptr<ZKSchemaWebVideoReportInfoController> m_webVideoReportController;
};
