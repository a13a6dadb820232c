/*
 * Routes POST requests and the end of the connection to a weakly held delegate, and leaves other
 * methods to the base connection. The delegate is read and replaced on the serial queue, while
 * calls to it are made after the queue has been left.
 */
#include "app/receivers/ZKJSONRPCConnection.h"

#include "platform/core/HeldPost.h"

void ZKJSONRPCConnection::setDelegate(std::weak_ptr<ZKJSONRPCConnectionDelegate> delegate) {
    plat::postHeld(m_owner, weak_from_this(),
                   [delegate = std::move(delegate)](ZKJSONRPCConnection& self) { self.m_delegate = delegate; });
}

std::shared_ptr<ZKJSONRPCConnectionDelegate> ZKJSONRPCConnection::delegate() const {
    // Locking yields a strong reference, so the delegate outlives the call its caller then makes,
    // even if it is replaced meanwhile.
    return m_owner.run([this] { return m_delegate.lock(); });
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
