/*
 * Shares a post by sending the browser to a web dialog and turning the redirect that comes back
 * into one handler call. A local listener is started first, because its port and state go into the
 * address. Once the browser has opened, the listener is parked in a set that keeps it alive until
 * its callback takes it out. Failures before that point are reported through the main queue, so
 * the handler does not run inside the presenting call.
 */
#include "platform/services/FacebookDialogs.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Value.h"
#include "platform/services/FacebookSession.h"
#include "platform/services/LoopbackRedirect.h"
#include "platform/services/ServiceSettings.h"

#include <set>

namespace plat::services {

namespace {

// Dialogs waiting for their redirect.
std::set<std::shared_ptr<LoopbackRedirect>>& waiting() {
    static std::set<std::shared_ptr<LoopbackRedirect>> dialogs;
    return dialogs;
}

std::string escaped(const std::string& text) {
    return plat::URL::percentEscape(text, plat::URL::kUnreservedCharacters);
}

}  // namespace

bool FacebookDialogs::canPresentShareDialogWithParams(const FacebookLinkShareParams&) {
    return false;
}

void FacebookDialogs::presentShareDialogWithParams(const FacebookLinkShareParams&, ShareHandler handler) {
    plat::DispatchQueue::main().async([handler = std::move(handler)] {
        plat::Error error{kFacebookErrorDomain, 3, plat::localized("The share dialog is not available."), {}};
        if (handler) {
            handler(plat::Value(), &error);
        }
    });
}

void FacebookDialogs::presentFeedDialogModallyWithSession(const std::shared_ptr<FacebookSession>&,
                                                          const std::map<std::string, std::string>& parameters,
                                                          WebDialogHandler handler) {
    auto shared = std::make_shared<WebDialogHandler>(std::move(handler));
    // The listener's callback must take the listener out of the set, but it is made before the
    // listener exists, so it looks it up in this slot, filled after create(). The slot is weak
    // because the listener owns the callback, and a strong pointer would close a cycle.
    auto holder = std::make_shared<std::weak_ptr<LoopbackRedirect>>();
    auto listener = LoopbackRedirect::create(
        [shared, holder](const std::optional<plat::URL>& redirect) {
            if (auto self = holder->lock()) {
                waiting().erase(self);
            }
            // A non-empty post_id decides, whatever else came. Otherwise error_code=100 gives
            // error 4 with "100" in its userInfo, while error_code=4201, no code or no redirect
            // gives DialogNotCompleted without an error.
            std::optional<std::string> postId;
            std::optional<std::string> errorCode;
            for (const auto& item : redirect ? redirect->queryItems() : std::vector<plat::URLQueryItem>{}) {
                if (item.name == "post_id" && item.value && !item.value->empty()) {
                    postId = item.value;
                } else if (item.name == "error_code") {
                    errorCode = item.value.value_or("");
                }
            }
            if (!*shared) {
                return;
            }
            if (postId) {
                (*shared)(FacebookWebDialogResult::DialogCompleted, redirect, nullptr);
            } else if (errorCode && *errorCode != "4201") {  // 4201: the user cancelled
                plat::Error error{kFacebookErrorDomain, 4, plat::localized("The post could not be shared."), {}};
                error.userInfo["error_code"] = *errorCode;
                (*shared)(FacebookWebDialogResult::DialogNotCompleted, redirect, &error);
            } else {
                (*shared)(FacebookWebDialogResult::DialogNotCompleted, redirect, nullptr);
            }
        },
        kFeedDialogTimeout);
    *holder = listener;
    auto fail = [shared](const std::string& text) {
        plat::DispatchQueue::main().async([shared, text] {
            plat::Error error{kFacebookErrorDomain, 4, plat::localized(text), {}};
            if (*shared) {
                (*shared)(FacebookWebDialogResult::DialogNotCompleted, std::nullopt, &error);
            }
        });
    };
    // start() answers with an error when it fails, so a true value here is the failure.
    if (listener->start()) {
        fail("The share dialog could not wait for the browser.");
        return;
    }
    std::string redirect = listener->redirectURI() + "?state=" + escaped(listener->state());
    std::string address = serviceURLSetting(plat::SettingKeys::facebookFeedDialogURL, kDefaultFeedDialogURL) +
                          "?app_id=" + escaped(plat::Settings::shared().string(plat::SettingKeys::facebookAppId)) +
                          "&display=page";
    for (const auto& [name, value] : parameters) {
        // This function sets both names itself; a caller's values for them are left out so the
        // address carries each once.
        if (name != "app_id" && name != "redirect_uri") {
            address += "&" + escaped(name) + "=" + escaped(value);
        }
    }
    address += "&redirect_uri=" + escaped(redirect);
    auto url = plat::URL::parse(address);
    if (!url || !plat::openURL(*url)) {
        // Cancelling drops the listener's callback, so its time-out cannot call the handler again
        // after fail() has.
        listener->cancel();
        fail("The share dialog could not be opened.");
        return;
    }
    waiting().insert(listener);
}

void FacebookDialogs::resetForTesting() {
    // cancel() drops the callback without running it, so nothing erases from the set during this
    // loop.
    for (const auto& listener : waiting()) {
        listener->cancel();
    }
    waiting().clear();
}

}  // namespace plat::services
