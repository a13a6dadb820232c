/*
 * Sends one graph request with the active session's token and hands the JSON or an error to the
 * handler. The handler sits in the request until it is moved out for its single call, and cancel()
 * works by emptying that same slot.
 */
#include "platform/services/FacebookRequest.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/http/HttpClient.h"
#include "platform/services/FacebookSession.h"

namespace plat::services {

std::shared_ptr<FacebookRequest> FacebookRequest::startForMe(Handler handler) {
    std::shared_ptr<FacebookRequest> request(new FacebookRequest());
    request->m_handler = std::move(handler);
    auto session = FacebookSession::activeSession();
    auto token = session->accessToken();
    if (!token) {
        // The block holds the request, so the caller may drop the returned pointer. A cancel()
        // before this turn leaves no handler to call.
        plat::DispatchQueue::main().async([request] {
            plat::Error error{kFacebookErrorDomain, 5, plat::localized("The session is not open."), {}};
            if (auto handler = std::move(request->m_handler)) {
                handler(*request, plat::Value(), &error);
            }
        });
        return request;
    }
    auto http =
        plat::http::HttpClientRequest::get(session->graphURL() + "/me?fields=id", plat::http::ResponseKind::Json);
    http.headers.emplace_back("Authorization", "Bearer " + *token);
    http.maxResponseLength = kMaximumAnswer;
    request->m_task = plat::http::HttpClient::send(http, [request](const plat::http::HttpResult& result) {
        auto handler = std::move(request->m_handler);
        // The callback holds the request and the request holds the task; letting go of the task
        // here ends that link.
        request->m_task.reset();
        if (!handler) {
            return;
        }
        if (result.error) {
            plat::Error error = *result.error;
            error.domain = kFacebookErrorDomain;
            // An answer of 401 gives code 401; a failure without such a status keeps the client's
            // own code.
            if (result.response.status >= 400) {
                error.code = result.response.status;
            }
            handler(*request, plat::Value(), &error);
        } else {
            handler(*request, result.response.json, nullptr);
        }
    });
    return request;
}

void FacebookRequest::cancel() {
    // Emptied before the task is cancelled, so a result that still arrives finds no handler.
    m_handler = nullptr;
    if (auto task = std::move(m_task)) {
        task->cancel();
    }
}

}  // namespace plat::services
