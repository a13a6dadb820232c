/*
 * Carries a session from creation to open or closed, using a kept token or a browser sign-in. A
 * sign-in's token is first parked under its state, then the app is handed its own address, and
 * handleOpenURL() matches that state, stores the token and opens the session. Both outcomes of a
 * sign-in pass through finishOpening(). A session opens at most once: after a close or a failed
 * sign-in, a new one must be created and, where needed, made the active one.
 */
#include "platform/services/FacebookSession.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Value.h"
#include "platform/services/OAuthSignIn.h"
#include "platform/services/SecretStore.h"
#include "platform/services/ServiceSettings.h"

namespace plat::services {

namespace {

const std::string kSecretService = "facebook";

std::shared_ptr<FacebookSession>& active() {
    static std::shared_ptr<FacebookSession> session;
    return session;
}

int& activations() {
    static int count = 0;
    return count;
}

}  // namespace

// The app id is read once here and must be set before the token, which is looked up under it. A
// later change of the setting reaches only sessions made afterwards.
FacebookSession::FacebookSession()
    : m_appId(plat::Settings::shared().string(plat::SettingKeys::facebookAppId)),
      m_token(SecretStore::shared().lookup(kSecretService, m_appId)) {
    m_state = m_token ? FacebookSessionState::CreatedTokenLoaded : FacebookSessionState::Created;
}

std::shared_ptr<FacebookSession> FacebookSession::create() {
    return std::shared_ptr<FacebookSession>(new FacebookSession());
}

std::shared_ptr<FacebookSession> FacebookSession::activeSession() {
    // Setting a null active session makes the next call build a fresh one, which reads the setting
    // and the store again. A closed session is not replaced here.
    if (!active()) {
        active() = create();
    }
    return active();
}

void FacebookSession::setActiveSession(std::shared_ptr<FacebookSession> session) {
    active() = std::move(session);
}

void FacebookSession::resetForTesting() {
    active().reset();
    activations() = 0;
}

void FacebookSession::activateApp() {
    ++activations();
}

int FacebookSession::appActivations() {
    return activations();
}

std::string FacebookSession::graphURL() const {
    return serviceURLSetting(plat::SettingKeys::facebookGraphURL, kDefaultGraphURL);
}

std::optional<std::string> FacebookSession::accessToken() const {
    // A loaded token stays hidden until the session is opened, and is hidden again after close()
    // although m_token still holds it.
    return isOpen() ? m_token : std::nullopt;
}

bool FacebookSession::openWithoutInterface(StateHandler handler) {
    if (m_state != FacebookSessionState::CreatedTokenLoaded) {
        return false;
    }
    // The state changes at once, so accessToken() works as soon as this returns. The handler is
    // told the state as it is on its own turn: Closed, if close() came in between.
    m_state = FacebookSessionState::Open;
    plat::DispatchQueue::main().async([weak = weak_from_this(), handler = std::move(handler)] {
        auto self = weak.lock();
        if (self && handler) {
            handler(*self, self->m_state, nullptr);
        }
    });
    return true;
}

void FacebookSession::openWithCompletionHandler(StateHandler handler) {
    // The handler is passed as a copy because it is still needed below when there is no cached
    // token.
    if (openWithoutInterface(handler)) {
        return;
    }
    // Reached when the session is already opening, open, closed or failed. The error goes to the
    // new handler only; a sign-in under way keeps its own.
    if (m_state != FacebookSessionState::Created) {
        plat::Error error{kFacebookErrorDomain, 2, plat::localized("This session cannot be opened."), {}};
        plat::DispatchQueue::main().async([weak = weak_from_this(), handler = std::move(handler), error] {
            auto self = weak.lock();
            if (self && handler) {
                handler(*self, self->m_state, &error);
            }
        });
        return;
    }
    m_state = FacebookSessionState::CreatedOpening;
    m_handler = std::move(handler);
    OAuthSignIn::Endpoints endpoints{serviceURLSetting(plat::SettingKeys::facebookAuthorizeURL, kDefaultAuthorizeURL),
                                     graphURL() + "/oauth/access_token", m_appId};
    m_signIn = OAuthSignIn::start(
        endpoints,
        [weak = weak_from_this()](const OAuthSignIn& signIn, const plat::Value* token, const plat::Error* error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            std::string state = signIn.state();
            self->m_signIn.reset();  // the caller still holds it
            if (error) {
                plat::log("Facebook sign-in failed: " + error->localizedDescription);
                self->finishOpening(FacebookSessionState::ClosedLoginFailed, error);
                return;
            }
            // Parked before the address is opened, since handleOpenURL() can finish the opening
            // only if it finds the token under this state.
            self->m_exchanged[state] = (*token)["access_token"].asString();
            auto url = plat::URL::parse("fb" + self->m_appId + "://authorize?state=" +
                                        plat::URL::percentEscape(state, plat::URL::kUnreservedCharacters));
            if (!url || !plat::openURLFromOutside(*url, "lumora")) {
                // The app did not take the address, so the parked token is dropped and the opening
                // ends as a failed login.
                self->m_exchanged.erase(state);
                plat::Error refused{kFacebookErrorDomain, 2, plat::localized("The sign-in was not accepted."), {}};
                self->finishOpening(FacebookSessionState::ClosedLoginFailed, &refused);
            }
        });
}

bool FacebookSession::handleOpenURL(const plat::URL& url, const std::string&) {
    // With app id 123 only an "fb123" address is taken, and only while a sign-in is under way; the
    // same address sent again after the opening is answered false.
    if (url.scheme() != "fb" + m_appId || m_state != FacebookSessionState::CreatedOpening) {
        return false;
    }
    for (const auto& item : url.queryItems()) {
        auto found = item.name == "state" && item.value ? m_exchanged.find(*item.value) : m_exchanged.end();
        if (found == m_exchanged.end()) {
            continue;
        }
        // The token is set and stored before the handler hears Open, so the handler can use
        // accessToken() straight away.
        m_token = found->second;
        m_exchanged.erase(found);
        SecretStore::shared().store(kSecretService, m_appId, *m_token);
        finishOpening(FacebookSessionState::Open, nullptr);
        return true;
    }
    return false;
}

void FacebookSession::finishOpening(FacebookSessionState state, const plat::Error* error) {
    m_state = state;
    // Moved out before the call, so the handler can close the session or drop its own captures
    // without touching the function that is running.
    auto handler = std::move(m_handler);
    m_handler = nullptr;
    if (handler) {
        handler(*this, m_state, error);
    }
}

void FacebookSession::close() {
    // Closing during a sign-in is silent: the sign-in is cancelled and the waiting handler is
    // dropped, not called. The stored token stays, so a session created later can open from it.
    if (auto signIn = std::move(m_signIn)) {
        signIn->cancel();
    }
    m_handler = nullptr;
    m_exchanged.clear();
    m_state = FacebookSessionState::Closed;
}

void FacebookSession::closeAndClearTokenInformation() {
    close();
    SecretStore::shared().clear(kSecretService, m_appId);
    m_token.reset();
}

}  // namespace plat::services
