/*
 * Makes notifications and writes them as JSON.
 */
#include "app/receivers/ZKJSONRPCNotification.h"

std::shared_ptr<ZKJSONRPCNotification> ZKJSONRPCNotification::create(const std::string& request,
                                                                     std::optional<plat::Value> params) {
    return std::shared_ptr<ZKJSONRPCNotification>(new ZKJSONRPCNotification(request, std::move(params)));
}

std::optional<plat::Data> ZKJSONRPCNotification::JSONRPCData() const {
    // The members shared with requests are the whole message here; no id is added to them.
    return dataFromMessage(methodMessage());
}
