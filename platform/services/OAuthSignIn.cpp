/*
 * Runs one browser sign-in as a chain of callbacks. The listener has to be up before the
 * authorisation address is built, because its port is part of the redirect address; the redirect
 * then leads to the token request. Each asynchronous step holds only a weak pointer, so the caller
 * must keep the returned object, or the sign-in ends without a word. Every outcome goes through
 * finish(), which empties m_handler and so lets one answer out at most.
 */
#include "platform/services/OAuthSignIn.h"

#include "platform/core/DispatchQueue.h"
#include "platform/crypto/RandomBytes.h"
#include "platform/crypto/Sha256.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/http/HttpClient.h"
#include "platform/services/LoopbackRedirect.h"

namespace plat::services {

namespace {

// Escapes "&", "=", ":" and "/" too, so a value cannot be taken for query syntax: ":5000/callback"
// becomes "%3A5000%2Fcallback".
std::string escaped(const std::string& text) {
    return plat::URL::percentEscape(text, plat::URL::kUnreservedCharacters);
}

}  // namespace

plat::Error OAuthSignIn::error(OAuthSignInError code, const std::string& text) {
    return plat::Error{kOAuthSignInErrorDomain, long(code), plat::localized(text), plat::Value()};
}

// 32 random bytes take 43 base64url characters, not counting any padding. The verifier stays here
// until the token request; only its hash goes through the browser.
OAuthSignIn::OAuthSignIn(Endpoints endpoints, Handler handler)
    : m_endpoints(std::move(endpoints)),
      m_handler(std::move(handler)),
      m_verifier(plat::base64URLEncode(plat::randomBytes(32))) {}

OAuthSignIn::~OAuthSignIn() {
    cancel();
}

std::shared_ptr<OAuthSignIn> OAuthSignIn::start(Endpoints endpoints, Handler handler, double timeout) {
    std::shared_ptr<OAuthSignIn> signIn(new OAuthSignIn(std::move(endpoints), std::move(handler)));
    // The sign-in owns the listener, so a strong pointer in the listener's handler would make a
    // cycle and neither would be freed.
    std::weak_ptr<OAuthSignIn> weak = signIn;
    signIn->m_listener = LoopbackRedirect::create(
        [weak](const std::optional<plat::URL>& redirect) {
            if (auto self = weak.lock()) {
                self->redirected(redirect);
            }
        },
        timeout);
    // Deferred so that the caller already holds the returned object when its handler runs. If it
    // has cancelled or dropped the sign-in by then, nothing is reported.
    auto failLater = [weak](plat::Error failure) {
        plat::DispatchQueue::main().async([weak, failure] {
            if (auto self = weak.lock()) {
                self->finish(nullptr, &failure);
            }
        });
    };
    // start() answers an error, so a value here means failure.
    if (signIn->m_listener->start()) {
        failLater(error(OAuthSignInError::NoListener, "The sign-in could not wait for the browser."));
        return signIn;
    }
    const auto& e = signIn->m_endpoints;
    // The hash is taken over the verifier's text, as it is sent later, not over the 32 raw bytes.
    std::string challenge = plat::base64URLEncode(plat::sha256(signIn->m_verifier));
    // An authorisation address that already has a query, such as one ending in "?lang=en", is
    // continued with "&".
    std::string separator = e.authorizeURL.find('?') == std::string::npos ? "?" : "&";
    signIn->m_authorizationURL = plat::URL::parse(
        e.authorizeURL + separator + "response_type=code&client_id=" + escaped(e.clientId) +
        "&redirect_uri=" + escaped(signIn->m_listener->redirectURI()) + "&code_challenge=" + challenge +
        "&code_challenge_method=S256&state=" + escaped(signIn->state()));
    if (!signIn->m_authorizationURL || !plat::openURL(*signIn->m_authorizationURL)) {
        // Stopped first, so that the listener's time-out cannot report a second failure.
        signIn->m_listener->cancel();
        failLater(error(OAuthSignInError::NoBrowser, "The sign-in page could not be opened."));
    }
    return signIn;
}

const std::string& OAuthSignIn::state() const {
    return m_listener->state();
}

void OAuthSignIn::cancel() {
    // Dropped before anything is stopped, so nothing set off by the cancelling can reach the
    // handler. The destructor comes through here too.
    m_handler = nullptr;
    if (m_listener) {
        m_listener->cancel();
    }
    if (auto exchange = std::move(m_exchange)) {
        exchange->cancel();
    }
}

void OAuthSignIn::redirected(const std::optional<plat::URL>& redirect) {
    if (!redirect) {
        auto failure = error(OAuthSignInError::TimedOut, "The sign-in took too long.");
        finish(nullptr, &failure);
        return;
    }
    // A refusal comes back without a code. If "code" is repeated, the last one counts.
    std::optional<std::string> code;
    for (const auto& item : redirect->queryItems()) {
        if (item.name == "code") {
            code = item.value;
        }
    }
    if (!code || code->empty()) {
        auto failure = error(OAuthSignInError::Refused, "The sign-in was not allowed.");
        finish(nullptr, &failure);
        return;
    }
    // The redirect address must be the same text as in the authorisation request, and the verifier
    // must be the one its challenge was made from, or the token server turns the code down.
    auto request =
        plat::http::HttpClientRequest::postForm(m_endpoints.tokenURL, {{"grant_type", "authorization_code"},
                                                                       {"code", *code},
                                                                       {"redirect_uri", m_listener->redirectURI()},
                                                                       {"client_id", m_endpoints.clientId},
                                                                       {"code_verifier", m_verifier}});
    request.responseKind = plat::http::ResponseKind::Json;
    request.maxResponseLength = kMaximumTokenAnswer;
    request.timeout = 60;
    m_exchange = plat::http::HttpClient::send(request, [weak = weak_from_this()](const plat::http::HttpResult& result) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->m_exchange.reset();
        const plat::Value* token = plat::findMember(result.response.json, "access_token");
        if (result.error || !token || !token->isString() || token->asString().empty()) {
            auto failure = error(OAuthSignInError::Exchange, "The sign-in could not be completed.");
            self->finish(nullptr, &failure);
        } else {
            // The token points into the HTTP result, so a handler must copy what it wants to keep.
            self->finish(&result.response.json, nullptr);
        }
    });
}

// The handler is moved to a local first: it may then call cancel() without destroying the function
// that is running, and a second finish() finds nothing to call. The assignment is needed because a
// moved-from std::function is not sure to be empty.
void OAuthSignIn::finish(const plat::Value* token, const plat::Error* failure) {
    auto handler = std::move(m_handler);
    m_handler = nullptr;
    if (handler) {
        handler(*this, token, failure);
    }
}

}  // namespace plat::services
