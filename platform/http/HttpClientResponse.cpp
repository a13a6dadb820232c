/*
 * Finds a header by walking the whole list, so with duplicate fields a later match overwrites an
 * earlier one.
 */
#include "platform/http/HttpClientResponse.h"

#include <strings.h>

namespace plat::http {

std::optional<std::string> HttpClientResponse::header(const std::string& name) const {
    std::optional<std::string> found;
    for (const auto& [field, value] : headers) {
        if (strcasecmp(field.c_str(), name.c_str()) == 0) {
            found = value;
        }
    }
    return found;
}

}  // namespace plat::http
