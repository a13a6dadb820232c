/*
 * Keeps screen-box records under their own key, apart from the other kinds, and creates the
 * controller through make(), which calls init().
 */
#include "app/cloud/ZKSchemaScreenInfoController.h"

#include "app/cloud/ZKSchemaBaseInfo.h"

std::shared_ptr<ZKSchemaScreenInfoController> ZKSchemaScreenInfoController::create(
    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters) {
    return make<ZKSchemaScreenInfoController>(std::move(delegate), parameters);
}

std::string ZKSchemaScreenInfoController::recordKey() const {
    return kZKScreenAppInfo;
}
