/*
 * Builds the proxy's successful answer by moving the page bytes into a data response with the
 * cross-origin field.
 */
#include "app/documents/JsHTTPResponse.h"

plat::http::HttpResponse::Headers JsHTTPResponse::httpHeaders() {
    return {{"Access-Control-Allow-Origin", "*"}};
}

std::shared_ptr<plat::http::HttpResponse> JsHTTPResponse::create(plat::Data data) {
    return plat::http::HttpResponse::data(std::move(data), 200, httpHeaders());
}
