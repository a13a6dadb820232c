/*
 * Keeps the link to one Dropbox account: signs in, stores the token under the app key and hands it
 * to the clients. Linking takes two steps. The sign-in's answer is first parked under its state,
 * then a connect address is opened, and handleOpenURL moves the parked token into the secret store
 * and into use. Until that address arrives, accessToken() still gives the earlier token or none.
 */
#include "platform/services/DropboxSession.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/foundation/Value.h"
#include "platform/services/OAuthSignIn.h"
#include "platform/services/SecretStore.h"
#include "platform/services/ServiceSettings.h"

namespace plat::services {

namespace {

const std::string kSecretService = "dropbox";

std::shared_ptr<DropboxSession>& shared() {
    static std::shared_ptr<DropboxSession> session;
    return session;
}

}  // namespace

std::shared_ptr<DropboxSession> DropboxSession::create(std::string appKey, std::string appSecret, std::string root) {
    return std::shared_ptr<DropboxSession>(
        new DropboxSession(std::move(appKey), std::move(appSecret), std::move(root)));
}

// The token is read with the member, since the parameter has been moved from by then. This needs
// m_appKey to be declared before m_token, because members are initialised in declaration order.
DropboxSession::DropboxSession(std::string appKey, std::string appSecret, std::string root)
    : m_appKey(std::move(appKey)),
      m_appSecret(std::move(appSecret)),
      m_root(std::move(root)),
      m_token(isConfigured() ? readToken(m_appKey) : std::nullopt) {}

std::shared_ptr<DropboxSession> DropboxSession::sharedSession() {
    return shared();
}

void DropboxSession::setSharedSession(std::shared_ptr<DropboxSession> session) {
    shared() = std::move(session);
}

void DropboxSession::resetForTesting() {
    shared().reset();
}

// Gives nothing when no secret is stored, when it is not JSON or when it lacks a string access
// token; the session then starts unlinked. A missing user id is accepted as empty.
std::optional<DropboxSession::Token> DropboxSession::readToken(const std::string& appKey) {
    auto stored = SecretStore::shared().lookup(kSecretService, appKey);
    auto json = stored ? plat::parseJson(*stored, true) : std::nullopt;
    if (!json || !(*json)["access_token"].isString()) {
        return std::nullopt;
    }
    return Token{(*json)["access_token"].asString(), (*json).get("uid", "").asString()};
}

// Holds one id when linked and none otherwise, as a session keeps a single token.
std::vector<std::string> DropboxSession::userIds() const {
    return m_token ? std::vector<std::string>{m_token->userId} : std::vector<std::string>{};
}

std::string DropboxSession::apiURL() const {
    return serviceURLSetting(plat::SettingKeys::dropboxAPIURL, kDefaultAPIURL);
}

std::string DropboxSession::contentURL() const {
    return serviceURLSetting(plat::SettingKeys::dropboxContentURL, kDefaultContentURL);
}

std::optional<std::string> DropboxSession::accessToken() const {
    return m_token ? std::optional<std::string>(m_token->accessToken) : std::nullopt;
}

void DropboxSession::linkFromController(const std::shared_ptr<plat::ui::ViewController>&) {
    if (!isConfigured()) {
        plat::log("Dropbox is off: the setting dropboxAppKey is missing.");
        return;
    }
    OAuthSignIn::Endpoints endpoints{serviceURLSetting(plat::SettingKeys::dropboxAuthorizeURL, kDefaultAuthorizeURL),
                                     apiURL() + "/oauth2/token", m_appKey};
    // The callback holds the session weakly, so a sign-in that ends after the session is gone
    // changes nothing. Keeping the sign-in in m_signIn lets unlinkAll() cancel it.
    m_signIn = OAuthSignIn::start(endpoints, [weak = weak_from_this()](const OAuthSignIn& signIn,
                                                                       const plat::Value* token,
                                                                       const plat::Error* error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::string state = signIn.state();
        self->m_signIn.reset();  // the caller still holds it
        if (error) {
            plat::log("Dropbox sign-in failed: " + error->localizedDescription);
            return;
        }
        // The account id is preferred; the uid is used only when the answer has no account id.
        Token received{(*token)["access_token"].asString(), token->get("account_id", token->get("uid", "")).asString()};
        // Parked before the address is opened, because handleOpenURL looks the token up by this
        // state and may run before the opening call returns.
        self->m_exchanged[state] = received;
        auto url = plat::URL::parse("db-" + self->m_appKey + "://2/connect?state=" +
                                    plat::URL::percentEscape(state, plat::URL::kUnreservedCharacters));
        if (!url || !plat::openURLFromOutside(*url, "lumora")) {
            // The address did not get through, so the parked token is dropped and the earlier
            // link, if there is one, stays as it was.
            self->m_exchanged.erase(state);
        }
    });
}

// Takes only addresses with this app's scheme, "db-abc" for the app key "abc". Without a state
// that matches a parked token it returns false and changes nothing.
bool DropboxSession::handleOpenURL(const plat::URL& url) {
    if (url.scheme() != "db-" + m_appKey) {
        return false;
    }
    for (const auto& item : url.queryItems()) {
        if (item.name != "state" || !item.value) {
            continue;
        }
        auto found = m_exchanged.find(*item.value);
        if (found == m_exchanged.end()) {
            continue;
        }
        // Copied before the erase, which invalidates the iterator. A state works once: opening the
        // same address again finds nothing.
        Token token = found->second;
        m_exchanged.erase(found);
        plat::Value stored(Json::objectValue);
        // These key names must stay the same as those readToken() looks for, or the link is lost
        // at the next start.
        stored["access_token"] = token.accessToken;
        stored["uid"] = token.userId;
        SecretStore::shared().store(kSecretService, m_appKey, plat::writeJson(stored));
        m_token = token;
        return true;
    }
    return false;
}

void DropboxSession::unlinkAll() {
    SecretStore::shared().clear(kSecretService, m_appKey);
    m_token.reset();
    // With the parked tokens gone, a connect address that arrives late cannot link the account
    // again.
    m_exchanged.clear();
    // Moved out first, so the member is already empty if cancelling calls back into the session.
    if (auto signIn = std::move(m_signIn)) {
        signIn->cancel();
    }
}

// Queued, so the caller finishes its own work before the delegate reacts. The user id is read when
// this runs and is empty if the account was unlinked meanwhile.
void DropboxSession::reportAuthorizationFailure() {
    plat::DispatchQueue::main().async([weak = weak_from_this()] {
        auto self = weak.lock();
        auto d = self ? self->delegate() : nullptr;
        if (d) {
            d->sessionDidReceiveAuthorizationFailure(*self, self->m_token ? self->m_token->userId : "");
        }
    });
}

}  // namespace plat::services
