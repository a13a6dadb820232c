/*
 * Completes the stored report with facts about the app and the receiver, then sends it encrypted.
 * Unlike the web-video record, nothing is cached: each infoDictionary() call copies the report and
 * reads the app record and the receiver again.
 */
#include "app/cloud/ZKSchemaWebVideoReportInfoController.h"

#include "app/cloud/ZKSchemaPushController.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/Assert.h"

std::shared_ptr<ZKSchemaWebVideoReportInfoController> ZKSchemaWebVideoReportInfoController::create(
    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters) {
    return make<ZKSchemaWebVideoReportInfoController>(std::move(delegate), parameters);
}

std::optional<plat::Value> ZKSchemaWebVideoReportInfoController::infoDictionary() {
    // A report that is absent or not an object gives an empty base, so the record then holds just
    // the eight members added below.
    plat::Value record =
        m_reportDictionary && m_reportDictionary->isObject() ? *m_reportDictionary : plat::Value(Json::objectValue);
    auto app = ZKSchemaPushController::sharedInstance()->appInfo().value_or(plat::Value(Json::objectValue));
    for (const auto& [member, from] : {std::pair<const char*, const char*>{"app_device_manufacturer", "manufacturer"},
                                       {"app_device_model", "model"},
                                       {"app_mac_address", "mac_address"},
                                       {"app_version", "app_version"},
                                       {"app_os_type", "os_type"},
                                       {"app_os_version", "os_version"}}) {
        // Replaces a member of the same name in the report; values that are not text become "".
        record[member] = app.get(from, "").isString() ? app.get(from, "").asString() : "";
    }
    // The receiver is held weakly; once it is gone, both members are "".
    auto host = hostDeivce();
    record["dongle_mac_address"] = host ? host->objectForKey("deviceid").value_or("") : "";
    record["dongle_firmware_version"] = host ? host->srcvers().value_or("") : "";
    return record;
}

void ZKSchemaWebVideoReportInfoController::startSchemaInfoUpdate() {
    // Only presence is checked here, not the report's type.
    ZK_ASSERT(m_reportDictionary.has_value(), "report dictionary shall not be nil");
    reportEncrypted();
}
