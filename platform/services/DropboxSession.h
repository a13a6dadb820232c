#pragma once
// The Dropbox session: the app's key, secret and root, and the account's token. Linking signs in
// through the browser (OAuthSignIn against the setting "dropboxAuthorizeURL"); once the code is
// exchanged, the app is handed "db-<key>://2/connect?state=<state>" through the application
// delegate's open-URL entry, and handleOpenURL() with that address completes the link and answers
// YES. The token never travels in that address: it waits in the session until then and is kept in
// the SecretStore. A request answered 401 tells the session delegate, on the main queue.

#include "platform/foundation/URL.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {
class ViewController;
}

namespace plat::services {

class DropboxSession;
class OAuthSignIn;

class DropboxSessionDelegate {
public:
    virtual ~DropboxSessionDelegate() = default;
    virtual void sessionDidReceiveAuthorizationFailure(DropboxSession& /*session*/, const std::string& /*userId*/) {}
};

class DropboxSession : public std::enable_shared_from_this<DropboxSession> {
public:
    static inline const std::string kDefaultAuthorizeURL = "https://www.dropbox.com/oauth2/authorize";
    static inline const std::string kDefaultAPIURL = "https://api.dropboxapi.com";
    static inline const std::string kDefaultContentURL = "https://content.dropboxapi.com";

    static std::shared_ptr<DropboxSession> create(std::string appKey, std::string appSecret, std::string root);
    static std::shared_ptr<DropboxSession> sharedSession();
    static void setSharedSession(std::shared_ptr<DropboxSession> session);
    static void resetForTesting();

    const std::string& appKey() const { return m_appKey; }
    const std::string& root() const { return m_root; }
    std::shared_ptr<DropboxSessionDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DropboxSessionDelegate> delegate) { m_delegate = std::move(delegate); }

    // Whether the app's key is set. Without it (an empty key is none) the service is off: the
    // session never links and starts no sign-in.
    bool isConfigured() const { return !m_appKey.empty(); }
    bool isLinked() const { return m_token.has_value(); }
    std::vector<std::string> userIds() const;
    // Opens the sign-in in the browser; the controller is only the screen that asked. Nothing
    // when the session is not configured.
    void linkFromController(const std::shared_ptr<plat::ui::ViewController>& controller);
    void unlinkAll();
    bool handleOpenURL(const plat::URL& url);
    // The sign-in under way, if any.
    std::shared_ptr<OAuthSignIn> signIn() const { return m_signIn; }

    // For the request clients.
    std::string apiURL() const;
    std::string contentURL() const;
    std::optional<std::string> accessToken() const;
    void reportAuthorizationFailure();

private:
    struct Token {
        std::string accessToken;
        std::string userId;
    };
    DropboxSession(std::string appKey, std::string appSecret, std::string root);
    static std::optional<Token> readToken(const std::string& appKey);

    std::string m_appKey;
    std::string m_appSecret;
    std::string m_root;
    std::weak_ptr<DropboxSessionDelegate> m_delegate;
    std::optional<Token> m_token;
    std::shared_ptr<OAuthSignIn> m_signIn;
    std::map<std::string, Token> m_exchanged;  // by sign-in state, until the app's URL arrives
};

}  // namespace plat::services
