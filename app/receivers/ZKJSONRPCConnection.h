#pragma once
// A connection that hands every POSTed request, on any path, to its delegate and answers with
// what the delegate returns (404 without a delegate or an answer). It tells the delegate once when
// its socket closes. Other methods are served as by the base connection. The delegate belongs to
// the connection's serial queue; it is called outside it.

#include "app/receivers/ZKHTTPConnection.h"
#include "app/receivers/ZKJSONRPCConnectionDelegate.h"
#include "platform/core/SerialOwner.h"

#include <memory>

class ZKJSONRPCConnection : public ZKHTTPConnection, public std::enable_shared_from_this<ZKJSONRPCConnection> {
public:
    void setDelegate(std::weak_ptr<ZKJSONRPCConnectionDelegate> delegate);
    std::shared_ptr<ZKJSONRPCConnectionDelegate> delegate() const;

    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBody(const std::string& method) override;
    std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string& method, const std::string& uri) override;
    void didClose(const std::optional<plat::Error>& error) override;

private:
    const plat::SerialOwner m_owner{"lumora.jsonrpc.connection"};  // owns m_delegate
    std::weak_ptr<ZKJSONRPCConnectionDelegate> m_delegate;
};
