#pragma once
// What a ZKJSONRPCConnection asks its delegate: the answer to each POSTed request (none answers
// 404), and, once, the end of the connection.

#include "platform/foundation/Error.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpResponse.h"

#include <memory>
#include <optional>

class ZKJSONRPCConnection;

class ZKJSONRPCConnectionDelegate {
public:
    virtual ~ZKJSONRPCConnectionDelegate() = default;
    virtual std::shared_ptr<plat::http::HttpResponse> didReceiveHTTPRequestMessage(
        const plat::http::HttpRequest& /*message*/) {
        return nullptr;
    }
    virtual void JSONRPCConnectionDidDisconnect(ZKJSONRPCConnection& /*connection*/,
                                                const std::optional<plat::Error>& /*error*/) {}
};
