#pragma once
// The social network's session for the app id of the setting "facebookAppId". One session is the
// active one. A session made while a token is kept starts as "created with a cached token" and
// opens from it without any interface; otherwise opening signs in through the browser
// (OAuthSignIn against "facebookAuthorizeURL", the code exchanged at "facebookGraphURL"), and the
// app is handed "fb<app id>://authorize?state=<state>" through the application delegate's open-URL
// entry, where handleOpenURL() completes the opening. The token never travels in that address; it
// is kept in the SecretStore. Handlers run on the main queue.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat::services {

class OAuthSignIn;

enum class FacebookSessionState { Created, CreatedTokenLoaded, CreatedOpening, Open, ClosedLoginFailed, Closed };

inline const std::string kFacebookErrorDomain = "com.facebook.sdk";

class FacebookSession : public std::enable_shared_from_this<FacebookSession> {
public:
    static inline const std::string kDefaultAuthorizeURL = "https://www.facebook.com/dialog/oauth";
    static inline const std::string kDefaultGraphURL = "https://graph.facebook.com";

    using StateHandler = std::function<void(FacebookSession&, FacebookSessionState, const plat::Error*)>;

    static std::shared_ptr<FacebookSession> create();
    // Makes one when there is none.
    static std::shared_ptr<FacebookSession> activeSession();
    static void setActiveSession(std::shared_ptr<FacebookSession> session);
    static void resetForTesting();

    // App events: the app became active. Counted only.
    static void activateApp();
    static int appActivations();

    const std::string& appId() const { return m_appId; }
    FacebookSessionState state() const { return m_state; }
    bool isOpen() const { return m_state == FacebookSessionState::Open; }

    // Opens from the cached token at once, or else signs in; the handler hears the outcome once.
    void openWithCompletionHandler(StateHandler handler);
    // Opens only from a cached token; answers whether it did (the handler then runs on the next
    // main-queue turn).
    bool openWithoutInterface(StateHandler handler);
    void close();
    void closeAndClearTokenInformation();
    bool handleOpenURL(const plat::URL& url, const std::string& sourceApplication);
    // The app came to the front. A sign-in in the browser goes on: the browser is not the app.
    void handleDidBecomeActive() {}

    std::string graphURL() const;
    std::optional<std::string> accessToken() const;

private:
    FacebookSession();
    void finishOpening(FacebookSessionState state, const plat::Error* error);

    std::string m_appId;
    FacebookSessionState m_state = FacebookSessionState::Created;
    std::optional<std::string> m_token;
    StateHandler m_handler;
    std::shared_ptr<OAuthSignIn> m_signIn;
    std::map<std::string, std::string> m_exchanged;  // token by sign-in state, until the app's URL arrives
};

}  // namespace plat::services
