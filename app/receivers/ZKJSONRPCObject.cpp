/*
 * Converts between JSON text and message objects. Reading goes through parse(), which picks the
 * kind of message from the members present; writing goes from a subclass's JSONRPCData() through
 * the shared helpers to ZKJSONRPCText. Failures come back as empty values, with an error where the
 * caller passed a place for one.
 */
#include "app/receivers/ZKJSONRPCObject.h"

#include "app/receivers/ZKJSONRPCNotification.h"
#include "app/receivers/ZKJSONRPCRequest.h"
#include "app/receivers/ZKJSONRPCResponse.h"
#include "app/receivers/ZKJSONRPCText.h"
#include "platform/foundation/Localized.h"

#include <cstdio>

namespace {

// Keeps a missing member apart from one that is null; indexing alone would give null for both.
std::optional<plat::Value> member(const plat::Value& object, const char* name) {
    if (!object.isMember(name)) {
        return std::nullopt;
    }
    return object[name];
}

}  // namespace

std::optional<std::string> ZKJSONRPCObject::JSONRPCMessage() const {
    const auto data = JSONRPCData();
    if (!data) {
        return std::nullopt;
    }
    return std::string(data->begin(), data->end());
}

std::string ZKJSONRPCObject::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string text = "<";
    text.append(className()).append(":").append(address).append("> ");
    return text.append(JSONRPCMessage().value_or("(null)"));
}

std::shared_ptr<ZKJSONRPCObject> ZKJSONRPCObject::parse(const std::optional<std::string>& text,
                                                        std::optional<plat::Error>* error) {
    // Cleared first so that an error left from an earlier call is not taken for this one's.
    if (error) {
        error->reset();
    }
    if (!text) {
        return nullptr;
    }
    const auto json = ZKJSONRPCText::read(*text, error);
    if (!json) {
        return nullptr;
    }
    if (json->isArray()) {
        if (error) {
            *error =
                plat::Error{ZKJSONRPCObjectErrorDomain, 1, plat::localized("Batch calls not supported"), plat::Value()};
        }
        return nullptr;
    }
    if (!json->isObject()) {  // the reader lets only objects and arrays through
        return nullptr;
    }
    // Tested before anything else, so an object with both "method" and "result" is read as a call,
    // not a response.
    if (json->isMember("method")) {
        auto aId = member(*json, "id");
        // Presence decides, not value: {"method":"a","id":null} becomes a request, and only a
        // missing id makes a notification.
        if (aId) {
            return std::shared_ptr<ZKJSONRPCRequest>(
                new ZKJSONRPCRequest((*json)["method"], member(*json, "params"), std::move(aId)));
        }
        return std::shared_ptr<ZKJSONRPCNotification>(
            new ZKJSONRPCNotification((*json)["method"], member(*json, "params")));
    }
    // Any object without "method" ends up here, with its missing members passed on as absent.
    return ZKJSONRPCResponse::create(member(*json, "result"), member(*json, "error"), member(*json, "id"));
}

std::optional<plat::Data> ZKJSONRPCObject::jsonRPCDataWithJSONRPCObject(const plat::Value& object,
                                                                        std::optional<plat::Error>* error) {
    const auto text = ZKJSONRPCText::write(object, error);
    if (!text) {
        return std::nullopt;
    }
    return plat::Data(text->begin(), text->end());
}

plat::Value ZKJSONRPCObject::envelope() {
    plat::Value message(Json::objectValue);
    message["jsonrpc"] = "2.0";
    return message;
}

std::optional<plat::Data> ZKJSONRPCObject::dataFromMessage(const plat::Value& message) {
    // No error pointer is passed, so callers learn only that writing failed, not why.
    return jsonRPCDataWithJSONRPCObject(message);
}
