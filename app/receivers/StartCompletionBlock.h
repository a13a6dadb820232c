#pragma once
// Starting an HTTP server with a connection class and the bundle's "web" folder as document root,
// reporting on the caller's thread before returning: success once listening, else failure with
// the server's error.

#include "platform/foundation/Error.h"
#include "platform/http/HttpServer.h"

#include <functional>

namespace StartCompletionBlock {

using ZKStartSuccessBlock = std::function<void()>;
using ZKStartFailureBlock = std::function<void(const plat::Error& error)>;

// Without a connection class the server keeps its own. Both settings are in place before the
// first connection is accepted.
void startWithConnectionClass(plat::http::HttpServer& server, plat::http::HttpServer::ConnectionFactory connectionClass,
                              ZKStartSuccessBlock success, ZKStartFailureBlock failure);

}  // namespace StartCompletionBlock
