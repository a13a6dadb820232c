#pragma once
// A connection of the phone-side JSON-RPC server. Every POST, on any path, is read as one JSON-RPC
// message: a notification runs its handler and is answered 404; a request runs its handler, if
// any, and is answered 200 with {"jsonrpc":"2.0","result":null,"id":<its id>}; anything else
// (a response, a batch, an empty or malformed body) is answered 404 and runs nothing.

#include "app/receivers/ZKScreenHTTPConfig.h"
#include "platform/http/HttpConnection.h"

#include <memory>

class ZKScreenJSONRPCConnection : public plat::http::HttpConnection {
public:
    explicit ZKScreenJSONRPCConnection(std::shared_ptr<ZKScreenHTTPConfig> config) : m_config(std::move(config)) {}

    // The class, for ZKScreenJSONRPCHttpServer::startWithConnectionClass().
    static std::function<std::shared_ptr<plat::http::HttpConnection>(const std::shared_ptr<ZKScreenHTTPConfig>&)>
    connectionClass();

    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBody(const std::string& method) override;
    std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string& method, const std::string& uri) override;

private:
    std::shared_ptr<ZKScreenHTTPConfig> m_config;
};
