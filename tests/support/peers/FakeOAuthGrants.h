#pragma once
// The authorisation-server side of a sign-in with PKCE, for the fakes of web services: approve()
// stands in for the user allowing the app in the browser; redeem() checks a token request's code,
// client, redirect and verifier against what was approved, once. Safe from any thread.

#include <map>
#include <mutex>
#include <string>

namespace support {

class FakeOAuthGrants {
public:
    explicit FakeOAuthGrants(std::string clientId) : m_clientId(std::move(clientId)) {}

    // The redirect the browser would follow for an authorisation address the app opened: a new
    // code and the same state, or an "error" when the request is not a proper one.
    std::string approve(const std::string& authorizationURL);
    // The form of a token request; answers whether it may have a token.
    bool redeem(std::map<std::string, std::string> form);

private:
    struct Grant {
        std::string challenge;
        std::string redirect;
    };
    std::string m_clientId;
    std::mutex m_mutex;                     // guards m_grants
    std::map<std::string, Grant> m_grants;  // by code
};

}  // namespace support
