/*
 * Keeps the demo receiver's record under a key of its own and creates its controller through
 * make(), which then calls init().
 */
#include "app/cloud/ZKSchemaDemoInfoController.h"

#include "app/cloud/ZKSchemaBaseInfo.h"

std::shared_ptr<ZKSchemaDemoInfoController> ZKSchemaDemoInfoController::create(
    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters) {
    return make<ZKSchemaDemoInfoController>(std::move(delegate), parameters);
}

std::string ZKSchemaDemoInfoController::recordKey() const {
    return kZKDemoAppInfo;
}
