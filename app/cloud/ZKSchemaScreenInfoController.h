#pragma once
// The app-information record of screen boxes: kept under "kZKScreenAppInfo", it needs a receiver at
// the start and reports the vendor identifier as the phone's address.

#include "app/cloud/ZKSchemaAppInfoController.h"

class ZKSchemaScreenInfoController : public ZKSchemaAppInfoController {
public:
    static constexpr const char* kClassName = "ZKSchemaScreenInfoController";

    static std::shared_ptr<ZKSchemaScreenInfoController> create(std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate,
                                                                const std::optional<Parameters>& parameters);

    std::string className() const override { return kClassName; }
    std::string recordKey() const override;

protected:
    using ZKSchemaAppInfoController::ZKSchemaAppInfoController;
    bool usesVendorIdentifier() const override { return true; }

private:
    friend class ZKSchemaBaseInfoController;
};
