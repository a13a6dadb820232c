/*
 * Looks up a request's header field by scanning the list in arrival order, returning a copy of the
 * value.
 */
#include "platform/http/HttpRequest.h"

#include <strings.h>

namespace plat::http {

std::optional<std::string> HttpRequest::header(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        if (strcasecmp(field.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace plat::http
