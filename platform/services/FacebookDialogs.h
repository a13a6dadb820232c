#pragma once
// The social network's share dialogs. The native share dialog cannot be presented here, so shares
// go through the web feed dialog: opened in the browser (the setting "facebookFeedDialogURL") with
// the app id, the parameters and a redirect to a LoopbackRedirect. The dialog completed when the
// redirect carries "post_id"; it was not completed when the redirect lacks it (the user cancelled)
// or no redirect came within the time-out. The handler runs once, on the main queue.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat::services {

class FacebookSession;

struct FacebookLinkShareParams {
    std::string link;
    std::string name;
    std::string caption;
    std::string picture;
    std::string description;
};

enum class FacebookWebDialogResult { DialogCompleted, DialogNotCompleted };

class FacebookDialogs {
public:
    static inline const std::string kDefaultFeedDialogURL = "https://www.facebook.com/dialog/feed";
    static constexpr double kFeedDialogTimeout = 300.0;

    using ShareHandler = std::function<void(const plat::Value& results, const plat::Error* error)>;
    using WebDialogHandler = std::function<void(FacebookWebDialogResult result,
                                                const std::optional<plat::URL>& resultURL, const plat::Error* error)>;

    static bool canPresentShareDialogWithParams(const FacebookLinkShareParams& params);
    // Not available here: the handler gets an error on the next main-queue turn.
    static void presentShareDialogWithParams(const FacebookLinkShareParams& params, ShareHandler handler);
    // The session is not used: the browser signs the user in itself.
    static void presentFeedDialogModallyWithSession(const std::shared_ptr<FacebookSession>& session,
                                                    const std::map<std::string, std::string>& parameters,
                                                    WebDialogHandler handler);
    // Stops every dialog that waits; their handlers are not called.
    static void resetForTesting();
};

}  // namespace plat::services
