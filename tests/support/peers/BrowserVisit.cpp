/*
 * Sends a GET through the HTTP client and turns its asynchronous answer into a return value by
 * waiting until the completion handler has filled it in.
 */
#include "tests/support/peers/BrowserVisit.h"

#include "platform/core/ManualClock.h"
#include "platform/http/HttpClient.h"

#include <optional>

namespace support {

long visitAsBrowser(const std::string& address) {
    auto request = plat::http::HttpClientRequest::get(address);
    request.minStatus = 100;
    request.maxStatus = 599;
    std::optional<long> status;
    plat::http::HttpClient::send(request, [&](const plat::http::HttpResult& result) {
        status = result.error && result.response.status == 0 ? 0 : result.response.status;
    });
    plat::testing::waitUntil([&] { return status.has_value(); });
    // Covers a wait that ended without an answer.
    return status.value_or(0);
}

}  // namespace support
