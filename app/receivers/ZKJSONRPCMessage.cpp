/*
 * Builds a POST message from a JSON-RPC object, filling in its headers and body and logging the
 * result.
 */
#include "app/receivers/ZKJSONRPCMessage.h"

#include "app/receivers/HttpMessageText.h"
#include "platform/foundation/Log.h"

ZKJSONRPCMessage::ZKJSONRPCMessage(const std::string& URL, const ZKJSONRPCObject& JSONRPC)
    : plat::http::HttpMessage("POST", URL, "HTTP/1.1") {
    // An object that cannot be written gives an empty body and a length of 0.
    auto body = JSONRPC.JSONRPCData().value_or(plat::Data{});
    setHeaderField("Content-Type", "application/json");
    setHeaderField("User-Agent", "LumoJSONRPC/1.0");
    // The size must be read before the body is moved away.
    setHeaderField("Content-Length", std::to_string(body.size()));
    setBody(std::move(body));
    plat::logDebug(HttpMessageText::messageString(*this).value_or("(null)"));
}
