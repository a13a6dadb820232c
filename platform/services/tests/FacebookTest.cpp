/*
 * Exercises Facebook sign-in, the reuse of a kept token and the web feed dialog against a fake
 * server. In both browser flows the code opens a URL, the test has the fake server produce the
 * redirect for it, and visiting that redirect completes the flow. Handlers append to local lists
 * that the tests poll, and a small helper asks for the current user to show whether the active
 * session works.
 */
#include "platform/services/FacebookDialogs.h"
#include "platform/services/FacebookRequest.h"
#include "platform/services/FacebookSession.h"
#include "platform/services/LoopbackRedirect.h"
#include "platform/services/tests/ServiceTestApp.h"
#include "tests/support/peers/FakeFacebook.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::services;
using plat::testing::waitUntil;

class FacebookTest : public ::testing::Test {
protected:
    // The fake server's settings go into the app, so the server has to be declared, and thus
    // built, first.
    FacebookTest() : app(facebook.settings()) {}

    // The user id that "me" answers, or the error's code.
    std::string me() {
        // The optional tells "no answer yet" from an answer with an empty id, so the wait below
        // ends in both cases once the handler has run.
        std::optional<std::string> answer;
        FacebookRequest::startForMe([&](FacebookRequest&, const plat::Value& result, const plat::Error* error) {
            answer = error ? "error " + std::to_string(error->code) : result.get("id", "").asString();
        });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or("");
    }

    support::FakeFacebook facebook;
    ServiceTestApp app;
};

TEST_F(FacebookTest, SignsInThroughTheBrowserAndOpensLaterFromTheKeptToken) {
    auto session = FacebookSession::activeSession();
    EXPECT_EQ(session->state(), FacebookSessionState::Created);
    // Without an open session the request still answers through its handler, with error code 5.
    EXPECT_EQ(me(), "error 5");

    std::vector<FacebookSessionState> states;
    session->openWithCompletionHandler(
        [&](FacebookSession&, FacebookSessionState state, const plat::Error*) { states.push_back(state); });
    EXPECT_EQ(session->state(), FacebookSessionState::CreatedOpening);
    std::string opened = app.lastOpenedURL();
    EXPECT_EQ(opened.rfind(facebook.service().baseURL() + "/dialog/oauth?response_type=code&client_id=1234567890", 0),
              0u);
    ASSERT_EQ(ServiceTestApp::visit(facebook.approve(opened)), 200);
    ASSERT_TRUE(waitUntil([&] { return !states.empty(); }));
    // The list holds Open alone: the handler is not told of the CreatedOpening state that the
    // session enters right after the call.
    EXPECT_EQ(states, std::vector<FacebookSessionState>{FacebookSessionState::Open});
    ASSERT_EQ(app.delegate->urls.size(), 1u);
    EXPECT_EQ(app.delegate->urls[0].rfind("fb1234567890://authorize?state=", 0), 0u);
    EXPECT_EQ(me(), "100004242");

    // A new session finds the kept token and opens without the browser.
    FacebookSession::setActiveSession(FacebookSession::create());
    auto again = FacebookSession::activeSession();
    EXPECT_EQ(again->state(), FacebookSessionState::CreatedTokenLoaded);
    // Comparing the number of opened URLs before and after shows that the browser was not used.
    // The last opened URL would not do, as it is still the one from the first sign-in.
    size_t openedBefore = plat::ui::Application::shared().openedURLs().size();
    EXPECT_TRUE(again->openWithoutInterface(nullptr));
    EXPECT_TRUE(again->isOpen());
    EXPECT_EQ(plat::ui::Application::shared().openedURLs().size(), openedBefore);
    EXPECT_EQ(me(), "100004242");

    // Closing this way also removes the kept token. A session created afterwards is therefore back
    // in Created and cannot open without the browser.
    again->closeAndClearTokenInformation();
    EXPECT_FALSE(again->isOpen());
    EXPECT_EQ(FacebookSession::create()->state(), FacebookSessionState::Created);
    EXPECT_FALSE(FacebookSession::create()->openWithoutInterface(nullptr));
}

TEST_F(FacebookTest, FeedDialogCompletesOnlyWithAPost) {
    EXPECT_FALSE(FacebookDialogs::canPresentShareDialogWithParams({"http://example.invalid/v", "", "", "", ""}));
    struct Outcome {
        FacebookWebDialogResult result;
        std::string url;
        bool error;
    };
    std::vector<Outcome> outcomes;
    // Returns the dialog's URL at once, while the outcome is added to the list later, when the
    // redirect is visited or the time runs out. A missing result URL is recorded as an empty
    // string.
    auto share = [&](const std::string& link) {
        FacebookDialogs::presentFeedDialogModallyWithSession(
            nullptr, {{"link", link}},
            [&](FacebookWebDialogResult result, const std::optional<plat::URL>& url, const plat::Error* error) {
                outcomes.push_back({result, url ? url->absoluteString() : "", error != nullptr});
            });
        return app.lastOpenedURL();
    };

    // The link has its own "?" and "&", so it must be escaped inside the dialog's URL. Otherwise
    // "title=b" would be read as a parameter of the dialog and the posted link would end at
    // "next=a".
    std::string dialog = share("http://site.invalid/fb/video.php?next=a&title=b");
    EXPECT_EQ(dialog.rfind(facebook.service().baseURL() + "/dialog/feed?app_id=1234567890&display=page&link=", 0), 0u);
    EXPECT_EQ(ServiceTestApp::visit(facebook.post(dialog)), 200);
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 1; }));
    EXPECT_EQ(outcomes[0].result, FacebookWebDialogResult::DialogCompleted);
    EXPECT_NE(outcomes[0].url.find("post_id=100004242_1"), std::string::npos);
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_EQ(facebook.postedLinks(), std::vector<std::string>{"http://site.invalid/fb/video.php?next=a&title=b"});

    // A cancel is a normal ending: the redirect is answered with 200 and the handler gets
    // DialogNotCompleted without an error.
    EXPECT_EQ(ServiceTestApp::visit(facebook.cancel(share("http://site.invalid/2"))), 200);
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[1].result, FacebookWebDialogResult::DialogNotCompleted);
    EXPECT_FALSE(outcomes[1].error);

    share("http://site.invalid/3");
    // One step short of the timeout there is still no third outcome, and the next step brings it.
    // No polling is needed, because the manual clock delivers the timeout while it advances.
    app.clock.advance(LoopbackRedirect::kDefaultTimeout - 1);
    EXPECT_EQ(outcomes.size(), 2u);
    app.clock.advance(1);
    ASSERT_EQ(outcomes.size(), 3u);
    // An abandoned dialog gives the same result as a cancelled one, so the handler is called even
    // if the user never returns from the browser.
    EXPECT_EQ(outcomes[2].result, FacebookWebDialogResult::DialogNotCompleted);
    EXPECT_EQ(outcomes[2].url, "");
}

}  // namespace
