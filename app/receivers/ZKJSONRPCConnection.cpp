#include "app/receivers/ZKJSONRPCConnection.h"

void ZKJSONRPCConnection::setDelegate(std::weak_ptr<ZKJSONRPCConnectionDelegate> delegate) {
    std::lock_guard lock(m_lock);
    m_delegate = std::move(delegate);
}

std::shared_ptr<ZKJSONRPCConnectionDelegate> ZKJSONRPCConnection::delegate() const {
    std::lock_guard lock(m_lock);
    return m_delegate.lock();
}

bool ZKJSONRPCConnection::supportsMethod(const std::string& method, const std::string& path) {
    return method == "POST" || ZKHTTPConnection::supportsMethod(method, path);
}

bool ZKJSONRPCConnection::expectsRequestBody(const std::string& method) {
    return method == "POST" || ZKHTTPConnection::expectsRequestBody(method);
}

std::shared_ptr<plat::http::HttpResponse> ZKJSONRPCConnection::responseFor(const std::string& method,
                                                                           const std::string& uri) {
    if (method != "POST") {
        return ZKHTTPConnection::responseFor(method, uri);
    }
    auto target = delegate();
    return target ? target->didReceiveHTTPRequestMessage(request()) : nullptr;
}

void ZKJSONRPCConnection::didClose(const std::optional<plat::Error>& error) {
    if (auto target = delegate()) {
        target->JSONRPCConnectionDidDisconnect(*this, error);
    }
}
