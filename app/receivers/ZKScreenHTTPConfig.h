#pragma once
// What one connection of the phone-side JSON-RPC server is given: its server, the document root,
// the queue its hooks run on and the dispatcher whose handlers it runs.

#include "app/receivers/ZKJSONRPCDispatcher.h"
#include "platform/core/DispatchQueue.h"
#include "platform/http/HttpServer.h"

#include <filesystem>
#include <memory>

class ZKScreenHTTPConfig {
public:
    ZKScreenHTTPConfig(std::weak_ptr<plat::http::HttpServer> server, std::filesystem::path documentRoot,
                       plat::DispatchQueue queue, std::shared_ptr<ZKJSONRPCDispatcher> jsonrpcDispatcher)
        : m_server(std::move(server)),
          m_documentRoot(std::move(documentRoot)),
          m_queue(std::move(queue)),
          m_jrpcDispatcher(std::move(jsonrpcDispatcher)) {}

    std::shared_ptr<plat::http::HttpServer> server() const { return m_server.lock(); }
    const std::filesystem::path& documentRoot() const { return m_documentRoot; }
    const plat::DispatchQueue& queue() const { return m_queue; }
    const std::shared_ptr<ZKJSONRPCDispatcher>& jrpcDispatcher() const { return m_jrpcDispatcher; }

private:
    std::weak_ptr<plat::http::HttpServer> m_server;
    std::filesystem::path m_documentRoot;
    plat::DispatchQueue m_queue;
    std::shared_ptr<ZKJSONRPCDispatcher> m_jrpcDispatcher;
};
