/*
 * Builds the web-video record from two parts: common members cached at first use, and the entry of
 * one video that is set separately. infoDictionary() joins them afresh on each call, and
 * startSchemaInfoUpdate() reports the result in the encrypted envelope. Members set through
 * setSchemaInfoObject() go into the cache and so appear in later records too.
 */
#include "app/cloud/ZKSchemaWebVideoInfoController.h"

#include "app/cloud/ZKSchemaPushController.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/Assert.h"

std::shared_ptr<ZKSchemaWebVideoInfoController> ZKSchemaWebVideoInfoController::create(
    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters) {
    return make<ZKSchemaWebVideoInfoController>(std::move(delegate), parameters);
}

plat::Value& ZKSchemaWebVideoInfoController::streamViewInfoDictionary() {
    // Filled once: a member missing at this moment stays "" until it is set explicitly.
    if (!m_streamViewInfoDictionary) {
        auto app = ZKSchemaPushController::sharedInstance()->appInfo().value_or(plat::Value(Json::objectValue));
        auto host = hostDeivce();
        plat::Value members(Json::objectValue);
        members["schema_version"] = "3";
        members["dongle_mac_address"] = host ? host->objectForKey("deviceid").value_or("") : "";
        members["firmware_version"] = host ? host->srcvers().value_or("") : "";
        for (const auto& [member, from] : {std::pair<const char*, const char*>{"app_mac_address", "mac_address"},
                                           {"app_os_type", "os_type"},
                                           {"app_version", "app_version"}}) {
            // Only text is taken over; a number or an absent member becomes "".
            members[member] = app.get(from, "").isString() ? app.get(from, "").asString() : "";
        }
        m_streamViewInfoDictionary = members;
    }
    return *m_streamViewInfoDictionary;
}

void ZKSchemaWebVideoInfoController::setSchemaInfoObject(const plat::Value& value, const std::string& forKey) {
    streamViewInfoDictionary()[forKey] = value;
}

std::optional<plat::Value> ZKSchemaWebVideoInfoController::infoDictionary() {
    // Works on a copy, so "web_video" never enters the cache and always holds exactly one entry.
    plat::Value record = streamViewInfoDictionary();
    record["web_video"] = plat::Value(Json::arrayValue);
    record["web_video"].append(m_streamViewVideoInfoDictionary);
    return record;
}

void ZKSchemaWebVideoInfoController::startSchemaInfoUpdate() {
    // The entry starts as an empty object, which passes; only an explicitly set null fails.
    ZK_ASSERT(!m_streamViewVideoInfoDictionary.isNull(), "Must have streamViewDictionary");
    reportEncrypted();
}
