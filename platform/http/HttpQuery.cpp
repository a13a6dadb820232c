/*
 * Cuts a query string into a parameter map in one left-to-right pass, so that a later pair
 * overwrites an earlier one of the same name.
 */
#include "platform/http/HttpQuery.h"

#include "platform/foundation/URL.h"

namespace plat::http {

QueryParameters parseQuery(std::string_view query) {
    QueryParameters parameters;
    while (true) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        size_t eq = pair.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            if (auto name = URL::percentDecode(pair.substr(0, eq)); name && !name->empty()) {
                parameters[*name] = URL::percentDecode(pair.substr(eq + 1));
            }
        }
        if (amp == std::string_view::npos) {
            return parameters;
        }
        // For "a=1&b=2" this leaves "b=2"; a trailing "&" leaves an empty pair, which has no "="
        // and is skipped.
        query.remove_prefix(amp + 1);
    }
}

QueryParameters queryParametersOf(std::string_view uri) {
    size_t mark = uri.find('?');
    return mark == std::string_view::npos ? QueryParameters{} : parseQuery(uri.substr(mark + 1));
}

}  // namespace plat::http
