/*
 * Builds JSON-RPC requests and writes them out. JSONRPCData starts from methodMessage, which puts
 * the method and any parameters on the base class's envelope, then adds the id and passes the
 * object to dataFromMessage.
 */
#include "app/receivers/ZKJSONRPCRequest.h"

std::shared_ptr<ZKJSONRPCRequest> ZKJSONRPCRequest::create(const std::string& request,
                                                           std::optional<plat::Value> parameters,
                                                           std::optional<plat::Value> aId) {
    // The constructor is protected, so std::make_shared could not reach it.
    return std::shared_ptr<ZKJSONRPCRequest>(new ZKJSONRPCRequest(request, std::move(parameters), std::move(aId)));
}

std::optional<std::string> ZKJSONRPCRequest::request() const {
    if (!m_request.isString()) {
        return std::nullopt;
    }
    return m_request.asString();
}

plat::Value ZKJSONRPCRequest::methodMessage() const {
    auto message = envelope();
    message["method"] = m_request;
    if (m_parameters) {
        message["params"] = *m_parameters;
    }
    return message;
}

std::optional<plat::Data> ZKJSONRPCRequest::JSONRPCData() const {
    auto message = methodMessage();
    // Without an id the member is left out altogether, whereas a response writes null.
    if (aId()) {
        message["id"] = *aId();
    }
    return dataFromMessage(message);
}
