/*
 * Downloads the receiver's dongleInfo.json, keeps the parsed answer and passes it on unencrypted.
 * A start needs a live receiver; the answer arrives later in a callback, and infoDictionary()
 * returns what was last stored.
 */
#include "app/cloud/ZKSchemaDongleInfoController.h"

#include "app/cloud/ZKLumoraSchemaBaseInfoDelegate.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/Assert.h"
#include "platform/http/HttpClient.h"

std::shared_ptr<ZKSchemaDongleInfoController> ZKSchemaDongleInfoController::create(
    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters) {
    return make<ZKSchemaDongleInfoController>(std::move(delegate), parameters);
}

void ZKSchemaDongleInfoController::startSchemaInfoUpdate() {
    auto host = hostDeivce();
    ZK_ASSERT(host, "hostDevice should not be nil");
    updateDongleInfoFromDevice(host);
}

void ZKSchemaDongleInfoController::updateDongleInfoFromDevice(const std::shared_ptr<ZKPrototypeDevice>& device) {
    auto url = device ? receiverPageURL(*device, "dongleInfo.json") : std::nullopt;
    if (!url) {
        return;
    }
    auto request = plat::http::HttpClientRequest::get(*url, plat::http::ResponseKind::Json);
    // Accepts JSON that the receiver labels as HTML or plain text.
    request.acceptContentType("text/html");
    request.acceptContentType("text/plain");
    request.maxResponseLength = kMaximumInfoFile;
    // A pending request must not keep the controller alive: once it is replaced for another
    // receiver, a late answer is dropped.
    std::weak_ptr<ZKSchemaBaseInfoController> weak = shared_from_this();
    plat::http::HttpClient::send(request, [weak](const plat::http::HttpResult& result) {
        auto self = std::static_pointer_cast<ZKSchemaDongleInfoController>(weak.lock());
        if (!self || result.error) {
            return;
        }
        // Stored before the delegate is called, since the push controller reads infoDictionary()
        // inside that call.
        self->m_dongleInfoDictionary = result.response.json;
        if (auto d = self->delegate()) {
            d->didInfoControllerFinishUpdate(self, result.response.json);
        }
    });
}
