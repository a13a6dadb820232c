#pragma once
// The app-information record of the demo receiver: kept under "kZKDemoAppInfo", it needs a receiver at
// the start and reports the vendor identifier as the phone's address.

#include "app/cloud/ZKSchemaAppInfoController.h"

class ZKSchemaDemoInfoController : public ZKSchemaAppInfoController {
public:
    static constexpr const char* kClassName = "ZKSchemaDemoInfoController";

    static std::shared_ptr<ZKSchemaDemoInfoController> create(std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate,
                                                              const std::optional<Parameters>& parameters);

    std::string className() const override { return kClassName; }
    std::string recordKey() const override;

protected:
    using ZKSchemaAppInfoController::ZKSchemaAppInfoController;
    bool usesVendorIdentifier() const override { return true; }

private:
    friend class ZKSchemaBaseInfoController;
};
