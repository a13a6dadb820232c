/*
 * Runs Facebook sharing end to end against a fake Facebook: the code under test opens a URL in the
 * application, the test reads that URL back, has the fake approve, post or cancel it, and visits
 * the result as a browser would. The visit leads back into the app, whose callback or notification
 * the test then waits for. Sign-in for the user ID takes the same path as the share dialogs.
 * Session, secrets, dialogs and program hooks are shared by the whole process, so the fixture
 * resets them around each test. The last test needs none of this and checks query parsing alone.
 */
#include "app/cloud/ZKFunctionURLs.h"
#include "app/media/ZKFBShareController.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/shell/ZKNotificationNames.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/services/FacebookDialogs.h"
#include "platform/services/FacebookSession.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/InstallProgramHooks.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/FacebookRoutingDelegate.h"
#include "tests/support/peers/BrowserVisit.h"
#include "tests/support/peers/FakeFacebook.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using plat::services::FacebookSession;
using plat::testing::waitUntil;

class FBShare : public ::testing::Test {
protected:
    FBShare() {
        // The fake's settings and the site host are written to the config before the session is
        // reset and the app launched, so that both start with them in place.
        auto settings = facebook.settings();
        settings["cloudHost"] = "site.test";
        home.writeConfig(settings);
        plat::services::SecretStore::resetForTesting(false);
        FacebookSession::resetForTesting();
        plat::ui::installProgramHooks();
        // The launched delegate routes the URLs that come back from the browser; without it a
        // visit would not reach the session or the dialog.
        driver.launch([] { return std::make_shared<support::FacebookRoutingDelegate>(); });
    }
    ~FBShare() override {
        plat::services::FacebookDialogs::resetForTesting();
        FacebookSession::resetForTesting();
        plat::services::SecretStore::resetForTesting(false);
        plat::installProgramHooks({});
    }

    // The newest URL the application was asked to open, or an empty string when there is none.
    // Call it right after the action that opens the page, since a later one takes its place.
    static std::string lastOpenedURL() {
        const auto& opened = plat::ui::Application::shared().openedURLs();
        return opened.empty() ? "" : opened.back().absoluteString();
    }
    // Opens a session through the browser: the login page is the last opened URL, and the visit to
    // the approved address answers 200 before the session is seen to be open, hence the second
    // wait.
    void signIn() {
        FacebookSession::activeSession()->openWithCompletionHandler(
            [](FacebookSession&, plat::services::FacebookSessionState, const plat::Error*) {});
        ASSERT_EQ(support::visitAsBrowser(facebook.approve(lastOpenedURL())), 200);
        ASSERT_TRUE(waitUntil([] { return FacebookSession::activeSession()->isOpen(); }));
    }

    struct Outcome {
        std::optional<std::string> userID;
        std::optional<plat::Error> error;
    };
    // Turns the callback into a return value. The result stays empty if no answer comes before the
    // wait gives up, so tests assert on it before reading the ID or the error inside.
    std::optional<Outcome> userID() {
        std::optional<Outcome> outcome;
        ZKFBShareController::getUserID([&](const std::optional<std::string>& id, const std::optional<plat::Error>& e) {
            outcome = Outcome{id, e};
        });
        waitUntil([&] { return outcome.has_value(); });
        return outcome;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    support::FakeFacebook facebook;
    plat::ui::testing::Driver driver;
};

TEST_F(FBShare, FeedDialogSharesTheSiteLinkAndReportsWhetherItWasPosted) {
    // The address has an ampersand of its own and so does the title, so the link survives the
    // dialog's query only if each layer is escaped.
    const auto video = *plat::URL::parse("http://videos.test/watch?v=1&t=2");
    const auto link = ZKFunctionURLs::facebookShareVideoURLviaQOVLA(video, "A & B")->absoluteString();
    std::vector<std::pair<bool, bool>> outcomes;  // success, error
    auto share = [&] {
        const size_t opened = plat::ui::Application::shared().openedURLs().size();
        ZKFBShareController::shareVideoURLviaQOVLA(video, "A & B",
                                                   [&](bool success, const std::optional<plat::Error>& error) {
                                                       outcomes.emplace_back(success, error.has_value());
                                                   });
        // Each share must open exactly one page; otherwise the URL returned below could belong to
        // an earlier share.
        EXPECT_EQ(plat::ui::Application::shared().openedURLs().size(), opened + 1);
        return lastOpenedURL();
    };

    const auto dialog = share();
    std::map<std::string, std::string> asked;
    for (const auto& item : plat::URL::parse(dialog)->queryItems()) {
        asked[item.name] = item.value.value_or("");
    }
    // These three belong to the dialog itself and are dropped, so the comparison that follows
    // fails on a missing link and on any further parameter.
    asked.erase("app_id");
    asked.erase("display");
    asked.erase("redirect_uri");
    EXPECT_EQ(asked, (std::map<std::string, std::string>{{"link", link}}));
    EXPECT_EQ(support::visitAsBrowser(facebook.post(dialog)), 200);
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 1; }));
    EXPECT_EQ(outcomes[0], std::make_pair(true, false));
    EXPECT_EQ(facebook.postedLinks(), std::vector<std::string>{link});

    EXPECT_EQ(support::visitAsBrowser(facebook.cancel(share())), 200);
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }));
    // Cancelling is reported as not posted but without an error, which tells it apart from a
    // failure.
    EXPECT_EQ(outcomes[1], std::make_pair(false, false));
}

TEST_F(FBShare, UserIDNeedsAnOpenSession) {
    // No session has been opened yet, so the answer is an error with no ID.
    auto closed = userID();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->userID);
    ASSERT_TRUE(closed->error);
    EXPECT_EQ(closed->error->domain, "ZKFBShareControllerErrorDomain");
    EXPECT_EQ(closed->error->code, 1000);
    EXPECT_EQ(closed->error->localizedDescription, "Facebook not loggin.");

    // A null handler is accepted while the session is closed, and asking for the ID does not open
    // a login page by itself. The clock is advanced by zero to let work already due run before the
    // count is compared.
    const size_t opened = plat::ui::Application::shared().openedURLs().size();
    ZKFBShareController::getUserID(nullptr);
    clock.advance(0);
    EXPECT_EQ(plat::ui::Application::shared().openedURLs().size(), opened);

    signIn();
    auto open = userID();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->userID, "100004242");
    EXPECT_FALSE(open->error);
}

TEST_F(FBShare, MediaPlayerSharesItsPageAndReportsEitherWay) {
    const auto page = *plat::URL::parse("http://videos.test/watch?v=7");
    auto player = plat::ui::create<ZKMediaPlayerViewController>();
    player->setWebVideoURL(page);
    std::vector<std::shared_ptr<ZKMediaPlayerViewController>> reported;
    // The observer is limited to this player as the sender. The player also travels in the user
    // info as a shared pointer of this exact type, since the cast throws on any other.
    auto token = plat::NotificationCenter::defaultCenter().addObserver(
        kZKMediaPlayerViewControllerDidShareToFacebookNotification, player.get(), [&](const plat::Notification& note) {
            const auto found = note.userInfo.find("mediaPlayer");
            ASSERT_NE(found, note.userInfo.end());
            reported.push_back(std::any_cast<std::shared_ptr<ZKMediaPlayerViewController>>(found->second));
        });

    player->facebookShare(nullptr);
    // The player shares its web page address under a fixed title, so the expected link is built
    // from the same two values.
    const auto link = ZKFunctionURLs::facebookShareVideoURLviaQOVLA(page, "Lumora MediaShare")->absoluteString();
    EXPECT_EQ(support::visitAsBrowser(facebook.post(lastOpenedURL())), 200);
    ASSERT_TRUE(waitUntil([&] { return reported.size() == 1; }));
    EXPECT_EQ(facebook.postedLinks(), std::vector<std::string>{link});

    player->facebookShare(nullptr);
    EXPECT_EQ(support::visitAsBrowser(facebook.cancel(lastOpenedURL())), 200);
    ASSERT_TRUE(waitUntil([&] { return reported.size() == 2; }));
    // The notification carries no word on success here: posting and cancelling each add one
    // report, both naming the same player.
    EXPECT_EQ(reported, (std::vector{player, player}));
    plat::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(FBShareParams, QueryPiecesAsWritten) {
    using Params = std::map<std::string, std::string>;
    struct Case {
        const char* query;
        Params expected;
    };
    // A piece without an equals sign is dropped, and the later of two equal keys wins. Percent
    // escapes decode to UTF-8, so %E4%B8%AD becomes one three-byte character, while a plus sign
    // stays a plus. A bad escape (%zz) or bytes that are not UTF-8 (%FF) lose that pair and leave
    // its neighbours. In k=a=b the value ends at the second equals sign, giving a.
    for (const Case& c : {
             Case{"post_id=1_2&lonely&x=y", {{"post_id", "1_2"}, {"x", "y"}}},
             Case{"k=1&k=2", {{"k", "2"}}},
             Case{"t=%E4%B8%AD", {{"t", "\xE4\xB8\xAD"}}},
             Case{"t=a+b", {{"t", "a+b"}}},
             Case{"bad=%zz&good=1", {{"good", "1"}}},
             Case{"bad=%FF&good=1", {{"good", "1"}}},
             Case{"k=a=b", {{"k", "a"}}},
             Case{"", {}},
         }) {
        EXPECT_EQ(ZKFBShareController::parseURLParams(c.query), c.expected) << c.query;
    }
}

}  // namespace
