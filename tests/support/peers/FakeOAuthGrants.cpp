/*
 * Issues and redeems one-time sign-in codes with the PKCE S256 check. approve() files the
 * challenge and redirect under a random code; redeem() must present the same redirect and the
 * verifier whose hash gives that challenge.
 */
#include "tests/support/peers/FakeOAuthGrants.h"

#include "platform/crypto/RandomBytes.h"
#include "platform/crypto/Sha256.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/URL.h"

#include <vector>

namespace support {

std::string FakeOAuthGrants::approve(const std::string& authorizationURL) {
    auto url = plat::URL::parse(authorizationURL);
    std::map<std::string, std::string> query;
    for (const auto& item : url ? url->queryItems() : std::vector<plat::URLQueryItem>{}) {
        query[item.name] = item.value.value_or("");
    }
    std::string state = "&state=" + plat::URL::percentEscape(query["state"], plat::URL::kUnreservedCharacters);
    // An address that does not parse leaves the query empty and so fails here too. The refusal
    // still carries the state back.
    if (query["client_id"] != m_clientId || query["code_challenge_method"] != "S256" ||
        query["response_type"] != "code" || query["code_challenge"].empty()) {
        return query["redirect_uri"] + "?error=invalid_request" + state;
    }
    std::string code = plat::base64URLEncode(plat::randomBytes(12));
    std::lock_guard lock(m_mutex);
    m_grants[code] = Grant{query["code_challenge"], query["redirect_uri"]};
    return query["redirect_uri"] + "?code=" + code + state;
}

bool FakeOAuthGrants::redeem(std::map<std::string, std::string> form) {
    std::lock_guard lock(m_mutex);
    auto grant = m_grants.find(form["code"]);
    // The lookup result is tested before the grant is read, as the order of the conditions
    // matters. A failed attempt keeps the grant.
    if (form["grant_type"] != "authorization_code" || grant == m_grants.end() || form["client_id"] != m_clientId ||
        form["redirect_uri"] != grant->second.redirect ||
        plat::base64URLEncode(plat::sha256(form["code_verifier"])) != grant->second.challenge) {
        return false;
    }
    // Removing the grant makes a second exchange of the same code fail.
    m_grants.erase(grant);
    return true;
}

}  // namespace support
