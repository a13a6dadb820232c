#pragma once
// A ready-made HTTP/1.1 POST carrying one JSON-RPC message, for code that writes HTTP on a
// connection of its own: "Content-Type: application/json", "User-Agent: LumoJSONRPC/1.0" and the
// body's "Content-Length". Making one writes the whole message to the console log.

#include "app/receivers/ZKJSONRPCObject.h"
#include "platform/http/HttpMessage.h"

#include <string>

class ZKJSONRPCMessage : public plat::http::HttpMessage {
public:
    ZKJSONRPCMessage(const std::string& URL, const ZKJSONRPCObject& JSONRPC);
};
