/*
 * Points an HTTP server at its factory and web folder, starts it and calls the callback that fits
 * the outcome.
 */
#include "app/receivers/StartCompletionBlock.h"

#include "platform/foundation/Bundle.h"

namespace StartCompletionBlock {

void startWithConnectionClass(plat::http::HttpServer& server, plat::http::HttpServer::ConnectionFactory connectionClass,
                              ZKStartSuccessBlock success, ZKStartFailureBlock failure) {
    if (connectionClass) {
        server.setConnectionFactory(std::move(connectionClass));
    }
    server.setDocumentRoot(plat::Bundle::main().bundlePath() / "web");
    if (auto error = server.start()) {
        // Either callback may be left empty; calling an empty std::function would throw.
        if (failure) {
            failure(*error);
        }
        return;
    }
    if (success) {
        success();
    }
}

}  // namespace StartCompletionBlock
