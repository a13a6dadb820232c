#pragma once
// The social network's web service for tests, on 127.0.0.1: the sign-in (approve() stands in for
// the user in the browser) with its token exchange and PKCE check, the graph's "me", and the feed
// dialog, where post() and cancel() stand in for the user finishing or closing it.

#include "platform/foundation/Value.h"
#include "tests/support/peers/FakeOAuthGrants.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace support {

class FakeFacebook {
public:
    struct Options {
        std::string appId = "1234567890";
        std::string userId = "100004242";
    };

    explicit FakeFacebook(Options options);
    FakeFacebook() : FakeFacebook(Options{}) {}

    plat::Value settings() const;
    const LoopbackHttpService& service() const { return m_service; }

    std::string approve(const std::string& authorizationURL) { return m_grants.approve(authorizationURL); }
    // The redirects the browser would follow for a feed dialog address the app opened: after a
    // post (with "post_id"), or after the user closed the dialog.
    std::string post(const std::string& feedDialogURL);
    std::string cancel(const std::string& feedDialogURL);
    // The links posted through the feed dialog.
    std::vector<std::string> postedLinks() const;

private:
    std::shared_ptr<plat::http::HttpResponse> answer(const RecordedRequest& request);

    Options m_options;
    FakeOAuthGrants m_grants;
    mutable std::mutex m_mutex;  // guards everything below
    std::set<std::string> m_tokens;
    std::vector<std::string> m_links;
    LoopbackHttpService m_service;  // last: stopped first
};

}  // namespace support
