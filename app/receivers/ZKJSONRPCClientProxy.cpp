/*
 * Forwards calls to the shared client once their name is found in the list given at creation. The
 * lambdas narrow the client's callbacks to the bare result or error, and capture only those
 * callbacks, so an answer does not need the proxy to be alive.
 */
#include "app/receivers/ZKJSONRPCClientProxy.h"

#include "platform/core/Assert.h"

#include <algorithm>

std::shared_ptr<ZKJSONRPCClientProxy> ZKJSONRPCClientProxy::create(std::shared_ptr<ZKJSONRPCClient> client,
                                                                   std::vector<std::string> methods) {
    return std::shared_ptr<ZKJSONRPCClientProxy>(new ZKJSONRPCClientProxy(std::move(client), std::move(methods)));
}

bool ZKJSONRPCClientProxy::respondsTo(const std::string& method) const {
    return std::find(m_protocol.begin(), m_protocol.end(), method) != m_protocol.end();
}

void ZKJSONRPCClientProxy::invoke(const std::string& method, std::optional<plat::Value> parameters,
                                  ZKResultBlock success, ZKErrorBlock failure) {
    ZK_ASSERT(respondsTo(method), "Unrecognized selector sent to ZKJSONRPCClientProxy: " + method);
    // "add:to:" is sent as "add"; without a ":" find gives npos and substr keeps the whole name.
    m_client->invokeMethod(
        method.substr(0, method.find(':')), std::move(parameters),
        [success](const plat::http::HttpResult&, const std::optional<plat::Value>& result) {
            // Calling an empty std::function throws, so a caller may leave out either callback.
            if (success) {
                success(result);
            }
        },
        [failure](const plat::http::HttpResult&, const plat::Error& error) {
            if (failure) {
                failure(error);
            }
        });
}
