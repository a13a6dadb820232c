#pragma once
// A request whose answer the calling thread waits for. The answer arrives on a global queue, so
// the calling thread may be the main one; the wait is a plain one, so it never moves a manual
// clock: only the request's own time-outs, on the clock, end it early.

#include "platform/http/HttpClient.h"

namespace ZKBlockingHttp {

plat::http::HttpResult send(plat::http::HttpClientRequest request);

}  // namespace ZKBlockingHttp
