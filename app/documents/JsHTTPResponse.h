#pragma once
// The web-page proxy's answer with page bytes: status 200, the server's usual header fields and
// "Access-Control-Allow-Origin: *", so that a page of any origin may read it.

#include "platform/http/HttpResponse.h"

#include <memory>

class JsHTTPResponse {
public:
    static plat::http::HttpResponse::Headers httpHeaders();
    static std::shared_ptr<plat::http::HttpResponse> create(plat::Data data);
};
