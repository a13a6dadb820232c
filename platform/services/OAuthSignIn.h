#pragma once
// Sign-in with the OAuth 2 authorisation code and PKCE through the system browser. start() opens
// the authorisation address (client id, code challenge S256, state and a loopback redirect) with
// Application::openURL, waits for the redirect on a LoopbackRedirect and exchanges the code at the
// token address. The handler gets the token answer (a JSON object holding "access_token") or an
// error of kOAuthSignInErrorDomain, once, on the main queue. The token is never logged.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat::http {
class HttpTask;
}

namespace plat::services {

class LoopbackRedirect;

inline const std::string kOAuthSignInErrorDomain = "OAuthSignInErrorDomain";
enum class OAuthSignInError : long { NoListener = 1, NoBrowser = 2, TimedOut = 3, Refused = 4, Exchange = 5 };

class OAuthSignIn : public std::enable_shared_from_this<OAuthSignIn> {
public:
    static constexpr uint64_t kMaximumTokenAnswer = 64 << 10;

    struct Endpoints {
        std::string authorizeURL;
        std::string tokenURL;
        std::string clientId;
    };
    using Handler = std::function<void(const OAuthSignIn& signIn, const plat::Value* token, const plat::Error* error)>;

    // The handler hears of a failure to listen or to open the browser on the next main-queue turn.
    static std::shared_ptr<OAuthSignIn> start(Endpoints endpoints, Handler handler, double timeout = 300.0);
    ~OAuthSignIn();

    const std::string& state() const;
    // The address handed to the browser.
    const std::optional<plat::URL>& authorizationURL() const { return m_authorizationURL; }
    // Stops waiting; the handler is not called.
    void cancel();

    static plat::Error error(OAuthSignInError code, const std::string& text);

private:
    OAuthSignIn(Endpoints endpoints, Handler handler);
    void redirected(const std::optional<plat::URL>& redirect);
    void finish(const plat::Value* token, const plat::Error* error);

    Endpoints m_endpoints;
    Handler m_handler;
    std::string m_verifier;
    std::shared_ptr<LoopbackRedirect> m_listener;
    std::optional<plat::URL> m_authorizationURL;
    std::shared_ptr<plat::http::HttpTask> m_exchange;
};

}  // namespace plat::services
