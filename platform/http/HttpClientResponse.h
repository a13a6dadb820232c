#pragma once
// What the HTTP client delivers: the error when the request failed or was refused, and whatever
// response arrived (a refused status or content type still carries its status and body).

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::http {

struct HttpClientResponse {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType;
    Data body;
    Value json;  // a JSON answer, parsed

    // The last field of that name, compared without case.
    std::optional<std::string> header(const std::string& name) const;
};

struct HttpResult {
    std::optional<Error> error;
    HttpClientResponse response;
    bool ok() const { return !error; }
};

using HttpCompletion = std::function<void(const HttpResult&)>;

}  // namespace plat::http
