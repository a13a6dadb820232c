/*
 * Wraps a subclass's record in an encrypted envelope and advances the usage tables kept inside
 * that record. Both paths begin at the virtual infoDictionary(): one serialises, encrypts and
 * hands the result to the delegate, the other edits a copy of one table and stores it back through
 * the virtual setSchemaInfoObject(). The web port is process-wide state that receiverPageURL()
 * reads for every address it builds.
 */
#include "app/cloud/ZKSchemaBaseInfoController.h"

#include "app/cloud/ZKLumoraSchemaBaseInfoDelegate.h"
#include "app/receivers/CommonCrypto.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/Assert.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Created on first use and atomic, so the port can be read and changed from different threads
// without a data race.
std::atomic<uint16_t>& webPort() {
    static std::atomic<uint16_t> port{ZKSchemaBaseInfoController::kDefaultReceiverWebPort};
    return port;
}

}  // namespace

ZKSchemaBaseInfoController::ZKSchemaBaseInfoController(std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate,
                                                       const std::optional<Parameters>& parameters)
    : m_delegate(std::move(delegate)) {
    // The argument has already been moved from, so the check has to look at m_delegate. Only a
    // weak reference is kept, because a delegate that owns its controllers would otherwise form a
    // cycle with them.
    ZK_ASSERT(m_delegate.lock() && parameters, "init Parameters should not be nil");
    auto host = parameters->find(kZKSchemaInfoHostKey);
    if (host != parameters->end()) {
        m_hostDeivce = host->second;
    }
}

uint16_t ZKSchemaBaseInfoController::receiverWebPort() {
    return webPort();
}

void ZKSchemaBaseInfoController::setReceiverWebPort(uint16_t port) {
    webPort() = port;
}

std::optional<plat::Value> ZKSchemaBaseInfoController::infoDictionary() {
    ZK_ASSERT(false, "This method should be overwrite");
    return std::nullopt;
}

void ZKSchemaBaseInfoController::startSchemaInfoUpdate() {
    ZK_ASSERT(false, "This method should be overwrite");
}

void ZKSchemaBaseInfoController::setSchemaInfoObject(const plat::Value&, const std::string&) {
    ZK_ASSERT(false, "This method should be overwrite");
}

// Gives nothing when the record, the key or the encryption fails; reportEncrypted() passes that
// empty result on to the delegate.
std::optional<plat::Value> ZKSchemaBaseInfoController::encryptedDictionary() {
    auto record = infoDictionary();
    if (!record) {
        return std::nullopt;
    }
    std::string key = plat::Settings::shared().schemaPushKey();
    if (key.empty()) {
        plat::logOnce("Schema push: the setting \"schemaPushKey\" is missing; the record is not sent.");
        return std::nullopt;
    }
    auto encrypted = CommonCrypto::AES256EncryptKey(plat::writeJson(*record), key);
    if (!encrypted) {
        return std::nullopt;
    }
    plat::Value envelope(Json::objectValue);
    envelope["encrypted_data"] = *encrypted;
    return envelope;
}

void ZKSchemaBaseInfoController::increase(const std::string& table, const std::string& key,
                                          const std::function<std::string(const plat::Value* stored)>& next) {
    auto record = infoDictionary();
    // The record is a copy, so edits here last only through the setSchemaInfoObject() call below,
    // which receives the whole table. A table that is absent or not an object starts out empty.
    plat::Value counters = record && (*record)[table].isObject() ? (*record)[table] : plat::Value(Json::objectValue);
    const plat::Value* stored = plat::findMember(counters, key);
    // Counters are stored as text; a value of another type is treated as absent.
    counters[key] = next(stored && stored->isString() ? stored : nullptr);
    setSchemaInfoObject(counters, table);
}

void ZKSchemaBaseInfoController::increaseInfoUseCountForKey(const std::string& key) {
    // A key the table does not hold yet counts from zero.
    increase("use_count", key, [](const plat::Value* stored) {
        // A stored "7" becomes "8"; text without a leading number parses as 0 and becomes "1".
        long long count = stored ? std::strtoll(stored->asCString(), nullptr, 10) : 0;
        return std::to_string(count + 1);
    });
}

void ZKSchemaBaseInfoController::increaseInfoUseTimeForKey(const std::string& key, double interval) {
    increase("use_time", key, [interval](const plat::Value* stored) {
        double seconds = stored ? std::strtod(stored->asCString(), nullptr) : 0.0;
        char text[64];
        // Six decimals are kept: "12.500000" plus 3.25 is stored as "15.750000".
        std::snprintf(text, sizeof text, "%f", seconds + interval);
        return std::string(text);
    });
}

void ZKSchemaBaseInfoController::reportEncrypted() {
    // With the delegate gone, nothing is even encrypted.
    if (auto d = delegate()) {
        d->didInfoControllerFinishUpdate(shared_from_this(), encryptedDictionary());
    }
}

std::optional<std::string> ZKSchemaBaseInfoController::receiverPageURL(const ZKPrototypeDevice& device,
                                                                       const std::string& page) {
    auto address = device.ipAddress();
    // These characters would end the host part early or turn it into something else once placed in
    // the URL.
    if (!address || address->empty() || address->find_first_of("/?#@ ") != std::string::npos) {
        return std::nullopt;
    }
    // Read once, so the comparison and the printed port agree. Port 80 is left out, while 8080
    // adds ":8080" before the slash.
    uint16_t port = receiverWebPort();
    return "http://" + *address + (port == kDefaultReceiverWebPort ? "" : ":" + std::to_string(port)) + "/" + page;
}
