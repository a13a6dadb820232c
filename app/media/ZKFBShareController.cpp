/*
 * Takes a video link to Facebook and looks up the signed-in user's id, keeping no state between
 * calls. Each entry point first deals with the case it cannot serve, answering the completion at
 * once, then moves the completion into a dialog or request handler that answers later. The two
 * share dialogs judge success differently: the native one by the absence of an error, the web one
 * by its result code.
 */
#include "app/media/ZKFBShareController.h"

#include "app/cloud/ZKFunctionURLs.h"
#include "platform/foundation/Value.h"
#include "platform/services/FacebookDialogs.h"
#include "platform/services/FacebookRequest.h"
#include "platform/services/FacebookSession.h"

#include <utility>

namespace {

// Copies the handler's borrowed error into a value the completion can take; a null pointer becomes
// an empty optional.
std::optional<plat::Error> fbShareErrorOf(const plat::Error* error) {
    return error ? std::optional<plat::Error>(*error) : std::nullopt;
}

}  // namespace

void ZKFBShareController::shareVideoURLviaQOVLA(const plat::URL& videoURL, const std::string& title,
                                                ShareCompletion completion) {
    using plat::services::FacebookDialogs;
    const auto link = ZKFunctionURLs::facebookShareVideoURLviaQOVLA(videoURL, title);
    if (!link) {
        // Nothing that could be shared.
        if (completion) {
            completion(false, std::nullopt);
        }
        return;
    }
    plat::services::FacebookLinkShareParams params;
    params.link = link->absoluteString();
    if (FacebookDialogs::canPresentShareDialogWithParams(params)) {
        FacebookDialogs::presentShareDialogWithParams(
            params, [completion = std::move(completion)](const plat::Value&, const plat::Error* error) {
                if (completion) {
                    completion(error == nullptr, fbShareErrorOf(error));
                }
            });
        // Must not fall through: the completion has already been moved into the handler above, so
        // the feed dialog below would get an emptied one.
        return;
    }
    FacebookDialogs::presentFeedDialogModallyWithSession(
        nullptr, {{"link", params.link}},
        [completion = std::move(completion)](plat::services::FacebookWebDialogResult result,
                                             const std::optional<plat::URL>& resultURL, const plat::Error* error) {
            // Success depends on the result code alone, so an error passed along with a completed
            // dialog reaches the completion as true plus that error.
            const bool completed = result == plat::services::FacebookWebDialogResult::DialogCompleted;
            if (!error && completed && resultURL) {
                // Holds "post_id" after a post; nothing reads it further.
                parseURLParams(resultURL->query().value_or(""));
            }
            if (completion) {
                completion(completed, fbShareErrorOf(error));
            }
        });
}

std::map<std::string, std::string> ZKFBShareController::parseURLParams(const std::string& query) {
    std::map<std::string, std::string> params;
    size_t start = 0;
    // The bound includes size() so an empty last piece still gets its turn: "a=1&" reaches start
    // 4, finds no "=" there, and ends with start 5.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string piece = query.substr(start, end - start);
        const size_t equals = piece.find('=');
        if (equals != std::string::npos) {
            const size_t valueEnd = piece.find('=', equals + 1);
            // For "a=1=2&b=x%20y&c" this gives a as "1" and b as "x y", while c is dropped. Only
            // the value is decoded; the key is stored as written.
            const std::string raw =
                piece.substr(equals + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - equals - 1);
            if (auto value = plat::URL::percentDecode(raw)) {
                params[piece.substr(0, equals)] = *value;
            }
        }
        start = end + 1;
    }
    return params;
}

void ZKFBShareController::getUserID(UserIDCompletion completion) {
    using plat::services::FacebookRequest;
    if (!plat::services::FacebookSession::activeSession()->isOpen()) {
        if (completion) {
            completion(std::nullopt, plat::Error{kErrorDomain, kErrorNotLoggedIn, kNotLoggedInText, {}});
        }
        return;
    }
    FacebookRequest::startForMe(
        [completion = std::move(completion)](FacebookRequest&, const plat::Value& result, const plat::Error* error) {
            if (!completion) {
                return;
            }
            if (error) {
                completion(std::nullopt, *error);
                return;
            }
            // A reply without a string "id" is not treated as an error: the completion then gets
            // neither an id nor an error, so callers must be ready for both being empty.
            const plat::Value id = result.isObject() ? result.get("id", plat::Value()) : plat::Value();
            completion(id.isString() ? std::optional<std::string>(id.asString()) : std::nullopt, std::nullopt);
        });
}
