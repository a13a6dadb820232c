/*
 * Gives Chromecast receivers their own record key and a factory; what the class does not override
 * comes from ZKSchemaAppInfoController.
 */
#include "app/cloud/ZKSchemaChromeCastInfoController.h"

#include "app/cloud/ZKSchemaBaseInfo.h"

std::shared_ptr<ZKSchemaChromeCastInfoController> ZKSchemaChromeCastInfoController::create(
    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters) {
    return make<ZKSchemaChromeCastInfoController>(std::move(delegate), parameters);
}

std::string ZKSchemaChromeCastInfoController::recordKey() const {
    return kZKLumoraChromecastInfo;
}
