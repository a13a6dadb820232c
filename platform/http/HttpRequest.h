#pragma once
// One HTTP request as the server read it: request line, header fields in arrival order and the
// body the connection kept (the default connection keeps all of it, within the server's limit).

#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::http {

struct HttpRequest {
    std::string method;
    std::string uri;      // the request target as sent, e.g. "/jsonrpc?x=1"
    std::string path;     // the target without its query, not decoded
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    Data body;

    // The first field of that name, compared without case.
    std::optional<std::string> header(const std::string& name) const;
    std::string bodyString() const { return std::string(body.begin(), body.end()); }
};

}  // namespace plat::http
