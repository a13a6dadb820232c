/*
 * Answers POSTs as JSON-RPC and leaves other methods to the base connection. The two method hooks
 * let a POST and its body through, then responseFor() parses the body and hands it to the
 * dispatcher held by the connection's config. A null return stands for no answer of its own.
 */
#include "app/receivers/ZKScreenJSONRPCConnection.h"

#include "app/receivers/HttpMessageText.h"
#include "app/receivers/ZKJSONRPCResponse.h"

std::function<std::shared_ptr<plat::http::HttpConnection>(const std::shared_ptr<ZKScreenHTTPConfig>&)>
ZKScreenJSONRPCConnection::connectionClass() {
    return [](const std::shared_ptr<ZKScreenHTTPConfig>& config) {
        return std::make_shared<ZKScreenJSONRPCConnection>(config);
    };
}

bool ZKScreenJSONRPCConnection::supportsMethod(const std::string& method, const std::string& path) {
    return method == "POST" || HttpConnection::supportsMethod(method, path);
}

// Has to agree with supportsMethod(): a POST accepted there without its body read would leave
// responseFor() nothing to parse.
bool ZKScreenJSONRPCConnection::expectsRequestBody(const std::string& method) {
    return method == "POST" || HttpConnection::expectsRequestBody(method);
}

std::shared_ptr<plat::http::HttpResponse> ZKScreenJSONRPCConnection::responseFor(const std::string& method,
                                                                                 const std::string& uri) {
    if (method != "POST") {
        return HttpConnection::responseFor(method, uri);
    }
    auto object = ZKJSONRPCObject::parse(HttpMessageText::bodyString(request()));
    const auto& dispatcher = m_config->jrpcDispatcher();
    if (auto notification = std::dynamic_pointer_cast<ZKJSONRPCNotification>(object)) {
        dispatcher->processNotification(notification);
        return nullptr;
    }
    // A failed parse also ends here, since casting a null object gives null.
    auto call = std::dynamic_pointer_cast<ZKJSONRPCRequest>(object);
    if (!call) {
        return nullptr;
    }
    dispatcher->processRequest(call);
    // Built from the call's id alone, so the handler's outcome does not reach the sender. If the
    // response cannot be serialised, the body is empty.
    auto answer = ZKJSONRPCResponse::create(std::nullopt, std::nullopt, call->aId())->JSONRPCData();
    return plat::http::HttpResponse::data(answer.value_or(plat::Data{}));
}
