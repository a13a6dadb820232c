/*
 * Plays the sign-in and the feed dialog. The token exchange redeems a code through the grants and
 * stores a new token, which "/me" then demands. The dialog has no page of its own: post() and
 * cancel() read the address the app opened and build the redirect that would follow. m_mutex
 * guards tokens and posted links, as requests and test calls may overlap.
 */
#include "tests/support/peers/FakeFacebook.h"

#include "platform/crypto/RandomBytes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/URL.h"

namespace support {

namespace {

std::map<std::string, std::string> queryOf(const std::string& address) {
    size_t mark = address.find('?');
    // An address without a query gives an empty map, so later lookups yield empty strings.
    return mark == std::string::npos ? std::map<std::string, std::string>{} : decodePairs(address.substr(mark + 1));
}

std::string joined(const std::string& redirect, const std::string& pairs) {
    // A redirect that already has a query, such as "back?x=1", is extended with "&" so that its
    // own pairs survive.
    return redirect + (redirect.find('?') == std::string::npos ? "?" : "&") + pairs;
}

}  // namespace

FakeFacebook::FakeFacebook(Options options)
    : m_options(std::move(options)),
      m_grants(m_options.appId),
      m_service([this](const RecordedRequest& r) { return answer(r); }) {}

plat::Value FakeFacebook::settings() const {
    plat::Value settings(Json::objectValue);
    settings["facebookAppId"] = m_options.appId;
    settings["facebookAuthorizeURL"] = m_service.baseURL() + "/dialog/oauth";
    settings["facebookGraphURL"] = m_service.baseURL();
    settings["facebookFeedDialogURL"] = m_service.baseURL() + "/dialog/feed";
    return settings;
}

std::string FakeFacebook::post(const std::string& feedDialogURL) {
    auto query = queryOf(feedDialogURL);
    std::lock_guard lock(m_mutex);
    // Stored before the id is made, so the number in "post_id" is the link's position counted from
    // 1: by default the first post gives "100004242_1". The lock spans both steps, which keeps the
    // numbers distinct.
    m_links.push_back(query["link"]);
    return joined(query["redirect_uri"], "post_id=" + m_options.userId + "_" + std::to_string(m_links.size()));
}

// Leaves the posted links untouched, so it needs no lock. The message is already form-encoded,
// with "+" for spaces.
std::string FakeFacebook::cancel(const std::string& feedDialogURL) {
    return joined(queryOf(feedDialogURL)["redirect_uri"],
                  "error_code=4201&error_message=User+canceled+the+Dialog+flow");
}

std::vector<std::string> FakeFacebook::postedLinks() const {
    std::lock_guard lock(m_mutex);
    return m_links;
}

std::shared_ptr<plat::http::HttpResponse> FakeFacebook::answer(const RecordedRequest& request) {
    if (request.path == "/oauth/access_token") {
        // Accepts the exchange as a POST form or as a query. The grants have a lock of their own,
        // so m_mutex is taken only afterwards, for the token.
        if (!m_grants.redeem(request.method == "POST" ? request.form() : request.query())) {
            plat::Value error(Json::objectValue);
            error["error"]["message"] = "Invalid verification code format.";
            error["error"]["type"] = "OAuthException";
            error["error"]["code"] = 100;
            return LoopbackHttpService::json(error, 400);
        }
        std::string token = "EAA" + plat::base64URLEncode(plat::randomBytes(24));
        std::lock_guard lock(m_mutex);
        m_tokens.insert(token);
        plat::Value answer(Json::objectValue);
        answer["access_token"] = token;
        answer["token_type"] = "bearer";
        // Reported to the client only; a token stays valid for the life of this object.
        answer["expires_in"] = 5183944;
        return LoopbackHttpService::json(answer);
    }
    if (request.path == "/me") {
        auto authorization = request.header("Authorization").value_or("");
        std::lock_guard lock(m_mutex);
        if (authorization.rfind("Bearer ", 0) != 0 || !m_tokens.count(authorization.substr(7))) {
            plat::Value error(Json::objectValue);
            error["error"]["message"] = "Invalid OAuth access token.";
            error["error"]["type"] = "OAuthException";
            error["error"]["code"] = 190;
            return LoopbackHttpService::json(error, 401);
        }
        plat::Value me(Json::objectValue);
        me["id"] = m_options.userId;
        return LoopbackHttpService::json(me);
    }
    return nullptr;
}

}  // namespace support
