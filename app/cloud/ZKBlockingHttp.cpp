/*
 * Turns the asynchronous HttpClient::send() into a blocking call by passing the answer through a
 * promise and its future.
 */
#include "app/cloud/ZKBlockingHttp.h"

#include <future>

namespace ZKBlockingHttp {

plat::http::HttpResult send(plat::http::HttpClientRequest request) {
    request.completionQueue = plat::DispatchQueue::global();
    // A promise cannot be copied, so the handler shares it by pointer.
    auto answer = std::make_shared<std::promise<plat::http::HttpResult>>();
    auto result = answer->get_future();
    plat::http::HttpClient::send(std::move(request),
                                 [answer](const plat::http::HttpResult& received) { answer->set_value(received); });
    return result.get();
}

}  // namespace ZKBlockingHttp
