#pragma once
// Sends calls of an interface's methods as JSON-RPC calls through a client. The interface is the
// list of its method names, given at creation; a call is sent under the name up to its first ":".

#include "app/receivers/ZKJSONRPCClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKJSONRPCClientProxy {
public:
    using ZKResultBlock = std::function<void(const std::optional<plat::Value>& result)>;
    using ZKErrorBlock = std::function<void(const plat::Error& error)>;

    static std::shared_ptr<ZKJSONRPCClientProxy> create(std::shared_ptr<ZKJSONRPCClient> client,
                                                        std::vector<std::string> methods);

    const std::shared_ptr<ZKJSONRPCClient>& client() const { return m_client; }
    // True exactly for the interface's methods.
    bool respondsTo(const std::string& method) const;
    // Sends `method` of the interface with the parameters; the callbacks get the result or the error.
    void invoke(const std::string& method, std::optional<plat::Value> parameters, ZKResultBlock success,
                ZKErrorBlock failure);

private:
    ZKJSONRPCClientProxy(std::shared_ptr<ZKJSONRPCClient> client, std::vector<std::string> methods)
        : m_client(std::move(client)), m_protocol(std::move(methods)) {}

    std::shared_ptr<ZKJSONRPCClient> m_client;
    std::vector<std::string> m_protocol;
};
