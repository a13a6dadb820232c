#pragma once
// The app-information record of Chromecast receivers: kept under "kZKLumoraChromecastInfo", it needs a receiver at
// the start and reports the vendor identifier as the phone's address.

#include "app/cloud/ZKSchemaAppInfoController.h"

class ZKSchemaChromeCastInfoController : public ZKSchemaAppInfoController {
public:
    static constexpr const char* kClassName = "ZKSchemaChromeCastInfoController";

    static std::shared_ptr<ZKSchemaChromeCastInfoController> create(
        std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters);

    std::string className() const override { return kClassName; }
    std::string recordKey() const override;

protected:
    using ZKSchemaAppInfoController::ZKSchemaAppInfoController;
    bool usesVendorIdentifier() const override { return true; }

private:
    friend class ZKSchemaBaseInfoController;
};
