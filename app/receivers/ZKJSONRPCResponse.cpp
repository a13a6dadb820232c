/*
 * Builds JSON-RPC answers and writes them out. The five standard errors differ only in code and
 * text: each goes through standardError, which packs both into an object and calls create with no
 * result. JSONRPCData later turns the stored result or error into one message on top of the base
 * class's envelope.
 */
#include "app/receivers/ZKJSONRPCResponse.h"

std::shared_ptr<ZKJSONRPCResponse> ZKJSONRPCResponse::create(std::optional<plat::Value> result,
                                                             std::optional<plat::Value> error,
                                                             std::optional<plat::Value> aId) {
    // Plain new, because the protected constructor is out of reach of std::make_shared.
    return std::shared_ptr<ZKJSONRPCResponse>(
        new ZKJSONRPCResponse(std::move(result), std::move(error), std::move(aId)));
}

std::shared_ptr<ZKJSONRPCResponse> ZKJSONRPCResponse::standardError(int code, const std::string& message,
                                                                    std::optional<plat::Value> aId) {
    plat::Value error(Json::objectValue);
    error["code"] = code;
    error["message"] = message;
    return create(std::nullopt, std::move(error), std::move(aId));
}

std::shared_ptr<ZKJSONRPCResponse> ZKJSONRPCResponse::errorParseError(std::optional<plat::Value> aId) {
    return standardError(-32700, "Parse Error", std::move(aId));
}

std::shared_ptr<ZKJSONRPCResponse> ZKJSONRPCResponse::errorInvalidRequest(std::optional<plat::Value> aId) {
    return standardError(-32600, "Invalid request", std::move(aId));
}

std::shared_ptr<ZKJSONRPCResponse> ZKJSONRPCResponse::errorMethodNotFound(std::optional<plat::Value> aId) {
    return standardError(-32601, "Method not found", std::move(aId));
}

std::shared_ptr<ZKJSONRPCResponse> ZKJSONRPCResponse::errorInvalidParams(std::optional<plat::Value> aId) {
    return standardError(-32602, "Invalid params", std::move(aId));
}

std::shared_ptr<ZKJSONRPCResponse> ZKJSONRPCResponse::errorInternalError(std::optional<plat::Value> aId) {
    return standardError(-32603, "Internal error", std::move(aId));
}

std::optional<plat::Data> ZKJSONRPCResponse::JSONRPCData() const {
    auto message = envelope();
    // An error wins: when both are set, the result is not written, so a message never carries the
    // two together.
    if (m_error) {
        message["error"] = *m_error;
    } else {
        message["result"] = m_result.value_or(plat::Value());
    }
    // The id is written even when absent, as null, so an error answering a text whose id could not
    // be read still has the member.
    message["id"] = aId().value_or(plat::Value());
    return dataFromMessage(message);
}
