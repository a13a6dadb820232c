// The remote pad against a whole fake dongle on loopback: pad keys and their pictures, typing,
// leaving, the receiver's keyboard request, the social login button and the pad's look.

#include "app/shell/ZKLumoraSettingViewController.h"
#include "app/shell/ZKNotificationNames.h"
#include "app/shell/tests/DongleScreenFixture.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/SystemSound.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/graphics/GoldenImage.h"
#include "tests/support/peers/BrowserVisit.h"

#include <gtest/gtest.h>

namespace {

using plat::services::FacebookSession;
using Texts = std::vector<std::string>;

// Adds the pad and its navigation controller to the dongle fixture. The tests act through the
// driver and judge the result by the frames that reached the fake dongle, so they cover the whole
// way from touch to wire.
class RemotePadTest : public DongleScreenFixture {
protected:
    // Clearing the sounds lets a test compare the full list of clicks played, and the storyboard
    // must be registered before open() looks it up by name.
    RemotePadTest() {
        plat::media::resetSystemSoundsForTesting();
        ZKLumoraSettingViewController::registerStoryboard();
    }

    // Presents the pad as the main screen does, in its navigation controller; animated, it returns
    // as the pad begins to show.
    std::shared_ptr<ZKLumoraSettingViewController> open(bool animated = false) {
        // A test may open the pad more than once; later visits reuse the first window and its
        // root.
        if (!window) {
            showWindow();
        }
        navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(
            plat::ui::Storyboard::storyboardWithName(ZKLumoraSettingViewController::kStoryboardName)
                ->instantiateInitialViewController());
        root->presentViewController(navigation, animated);
        // Advancing by zero moves no time but lets work that is already due run before the pad is
        // handed to the test.
        clock.advance(0);
        // The cast gives null if the first controller is of another type, which is why the first
        // test asserts the pad before using it.
        return std::dynamic_pointer_cast<ZKLumoraSettingViewController>(navigation->viewControllers().front());
    }
    static std::shared_ptr<const plat::Image> picture(const std::string& name) { return plat::ui::imageNamed(name); }
    // Keeps a social token as an earlier sign-in would have.
    void keepToken() {
        // Stored under the app id from the fake service's settings, the same key the sign-out test
        // looks up later to see that the token is gone.
        plat::services::SecretStore::shared().store("facebook", facebook.settings()["facebookAppId"].asString(),
                                                    "kept-token");
    }

    // Replaced by every open(), so it refers to the latest visit only.
    std::shared_ptr<plat::ui::NavigationController> navigation;
};

TEST_F(RemotePadTest, PadKeysGoOutInOrderWithTheirPicturesAndAClick) {
    auto pad = open();
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->remoteImageView()->image(), picture("control_normal"));
    const struct {
        std::shared_ptr<ZKButtonReceiverView> view;
        std::string key, picture;
    } cases[] = {{pad->upButtonView(), "1:10", "control_up"},
                 {pad->downButtonView(), "1:11", "control_down"},
                 {pad->leftButtonView(), "1:12", "control_left"},
                 {pad->rightButtonView(), "1:13", "control_right"},
                 {pad->okButtonView(), "1:14", "control_ok"}};
    // Grows over the whole test and is compared with all frames so far, so a repeated, missing or
    // misplaced key fails at the step that caused it.
    Texts expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The finger stays down while the frame is awaited: the key goes out on touch-down, and
        // the pressed picture must last until the lift.
        const auto touches = driver.touchDown(c.view, {{10, 10}});
        expected.push_back(c.key);
        ASSERT_TRUE(settle([&] { return frames("1:") == expected; })) << ::testing::PrintToString(frames("1:"));
        EXPECT_EQ(pad->remoteImageView()->image(), picture(c.picture));
        driver.liftTouches(touches);
        clock.advance(0);
        EXPECT_EQ(pad->remoteImageView()->image(), picture("control_normal"));
    }

    // A cancelled touch (a system alert) rests the pad too.
    driver.touchDown(pad->upButtonView(), {{10, 10}});
    clock.advance(0);
    EXPECT_EQ(pad->remoteImageView()->image(), picture("control_up"));
    // Called on the view directly with empty arguments, so resting the pad must not depend on
    // which touches are passed.
    pad->upButtonView()->touchesCancelled({}, {});
    clock.advance(0);
    EXPECT_EQ(pad->remoteImageView()->image(), picture("control_normal"));
    // The cancelled press had already sent its key on touch-down; cancelling restores the picture
    // but takes nothing back.
    expected.push_back("1:10");

    driver.tap(pad->backButton());
    expected.push_back("1:15");
    ASSERT_TRUE(settle([&] { return frames("1:") == expected; })) << ::testing::PrintToString(frames("1:"));
    // Seven clicks: five from the table, one from the cancelled press and one from the back
    // button. Lifting and cancelling add none.
    EXPECT_EQ(plat::media::playedSystemSounds(), std::vector<uint32_t>(7, 4095));
}

TEST_F(RemotePadTest, TypingSendsTheFirstUtf16UnitAndDeletionsMinusOne) {
    auto pad = open();
    EXPECT_EQ(pad->keyboardButton()->currentTitle(), "Keyboard");
    driver.tap(pad->keyboardButton());
    ASSERT_TRUE(pad->hiddenTextField()->isFirstResponder());
    EXPECT_EQ(pad->keyboardButton()->currentTitle(), "Typing to TV") << "the button shows typing goes to the TV";
    // The hidden field is kept full of filler, so a BackSpace always has a character to remove and
    // can be noticed as an edit.
    EXPECT_EQ(pad->hiddenTextField()->text(), std::string(1056, '0'));

    // Each edit sends one number, the first UTF-16 unit of the inserted text. Pasting "ab" gives
    // 97 alone. The emoji U+1F600 is a surrogate pair whose first half is 0xD800 + (0xF600 >> 10)
    // = 0xD83D, or 55357.
    const struct {
        std::string name;
        std::function<void()> edit;
        Texts sent;
    } cases[] = {
        {"a", [&] { driver.type("a"); }, {"10:97"}},
        {"paste ab", [&] { driver.paste("ab"); }, {"10:97"}},
        {"han", [&] { driver.type("中"); }, {"10:20013"}},
        {"emoji", [&] { driver.type("😀"); }, {"10:55357"}},
        {"three deletions",
         [&] {
             driver.backspace();
             driver.backspace();
             driver.backspace();
         },
         {"10:-1", "10:-1", "10:-1"}},
        // Nothing goes out: the next key is the first frame after it.
        {"empty at an empty range",
         [&] {
             // Asks the field's delegate method directly about replacing nothing with nothing, an
             // edit the driver's keys do not produce. It is allowed but must not be taken for a
             // deletion.
             EXPECT_TRUE(pad->textField(*pad->hiddenTextField(), {5, 0}, ""));
             driver.type("b");
         },
         {"10:98"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames pile up over the cases, so the count before the edit marks where this case's own
        // frames begin.
        const auto before = frames("10:").size();
        c.edit();
        // Waits for at least the expected number and then compares the whole tail, so a surplus
        // frame that has arrived by then fails too.
        ASSERT_TRUE(settle([&] { return frames("10:").size() >= before + c.sent.size(); }));
        const auto all = frames("10:");
        EXPECT_EQ(Texts(all.begin() + static_cast<long>(before), all.end()), c.sent);
    }
    // The single click comes from tapping the keyboard button; typing, pasting and deleting are
    // silent.
    EXPECT_EQ(plat::media::playedSystemSounds(), std::vector<uint32_t>{4095});

    // Return closes the keyboard and gives the button its resting title back, the same state as
    // before the first tap.
    EXPECT_TRUE(driver.pressReturn());
    EXPECT_FALSE(pad->hiddenTextField()->isFirstResponder());
    EXPECT_EQ(pad->keyboardButton()->currentTitle(), "Keyboard");
}

// The editing keys a person has on a computer: each key that edits is one vendor key, wherever it
// would have put the caret; the caret and selection keys send nothing and eat no deletion.
TEST_F(RemotePadTest, EditingKeysSendOneVendorKeyPerKeyPressed) {
    using Key = plat::ui::View::EditKey;
    auto pad = open();
    driver.tap(pad->keyboardButton());
    ASSERT_TRUE(pad->hiddenTextField()->isFirstResponder());
    // A lambda without a return value, as ASSERT_TRUE requires of the function it stands in.
    const auto press = [&](std::vector<Key> keys) {
        for (Key key : keys) {
            ASSERT_TRUE(driver.pressKey(key));
        }
    };
    const struct {
        std::string name;
        std::function<void()> keys;
        Texts sent;
    } cases[] = {
        {"Home, BackSpace",
         [&] {
             press({Key::home});
             driver.backspace();
         },
         {"10:-1"}},
        {"Ctrl+A, x, three BackSpaces",
         [&] {
             // Typing over a full selection replaces 1056 characters, yet must go out as the
             // single key 120 and not as deletions. The three BackSpaces after it must each still
             // count.
             press({Key::selectAll});
             driver.type("x");
             driver.backspace();
             driver.backspace();
             driver.backspace();
         },
         {"10:120", "10:-1", "10:-1", "10:-1"}},
        {"Left, Delete",
         [&] {
             // Delete removes the character after the caret, so Left first gives it one to remove;
             // the next case presses it with nothing behind the caret and expects the same -1.
             press({Key::left, Key::deleteForward});
         },
         {"10:-1"}},
        {"Delete at the end", [&] { press({Key::deleteForward}); }, {"10:-1"}},
        // The arrows send nothing: the BackSpace after them is the next frame.
        {"the arrows, BackSpace",
         [&] {
             press({Key::left, Key::right, Key::home, Key::end, Key::left});
             driver.backspace();
         },
         {"10:-1"}},
        {"typing after a selection",
         [&] {
             // Two typed characters are two edits and send 97 and 98, unlike the pasted "ab" in
             // the typing test, which is one edit and sends 97 only.
             press({Key::home, Key::selectAll});
             driver.type("ab");
         },
         {"10:97", "10:98"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = frames("10:").size();
        c.keys();
        ASSERT_TRUE(settle([&] { return frames("10:").size() >= before + c.sent.size(); }));
        const auto all = frames("10:");
        EXPECT_EQ(Texts(all.begin() + static_cast<long>(before), all.end()), c.sent);
        // Every case must leave the filler whole and the caret at its end, position 1056 with
        // nothing selected. Otherwise the next case would start from a different field.
        EXPECT_EQ(pad->hiddenTextField()->text(), std::string(1056, '0'));
        EXPECT_EQ(pad->hiddenTextField()->selectedRange(), (plat::ui::Range{1056, 0}));
    }
}

TEST_F(RemotePadTest, TheReceiversKeyboardRequestOpensTheKeyboard) {
    auto pad = open();
    ASSERT_FALSE(pad->hiddenTextField()->isFirstResponder());
    // Posted from a background queue, so the observer cannot count on being called on the main
    // thread and the keyboard opens some time later, hence the settle.
    plat::DispatchQueue::global().async([] {
        plat::NotificationCenter::defaultCenter().post(kZKLumoraSettingViewControllerShowVirtualKeyboardNotification);
    });
    EXPECT_TRUE(settle([&] { return pad->hiddenTextField()->isFirstResponder(); }));
    EXPECT_TRUE(pad->keyboardButton()->isSelected());
    // A keyboard opened by the receiver is in the same state as one opened by hand, so one tap on
    // the button closes it.
    driver.tap(pad->keyboardButton());
    EXPECT_FALSE(pad->hiddenTextField()->isFirstResponder());
    EXPECT_FALSE(pad->keyboardButton()->isSelected());
}

// Done works from the moment the pad begins to show: the hand-back keys go out once however often
// it is pressed, and the pad closes as soon as they did, with no wait shown.
TEST_F(RemotePadTest, DoneTappedAtOnceSendsTheHandBackKeysAndCloses) {
    // Kept across both visits: after the second the full record must be 100, 101, 100, 101, which
    // shows that a new visit sends the keys again.
    Texts expected;
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        // The animated form returns while the pad is still coming in, which is the moment the
        // button has to work.
        auto pad = open(true);
        EXPECT_TRUE(pad->dismissBarButton()->isEnabled());
        driver.tapNavigationItem(navigation, pad->dismissBarButton());
        // The second tap comes before anything has been waited for, so the leave already under way
        // has to swallow it.
        driver.tapNavigationItem(navigation, pad->dismissBarButton());
        expected.insert(expected.end(), {"1:100", "1:101"});
        ASSERT_TRUE(settle([&] { return frames("1:") == expected; })) << ::testing::PrintToString(frames("1:"));
        EXPECT_TRUE(driver.huds(pad->view()).empty());
        clock.advance(1);  // the closing animation
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // Compared again after the close, so that keys sent late by the second tap would show.
        EXPECT_EQ(frames("1:"), expected);
    }
}

// Without a control channel key 100 fails: nothing more goes out and the pad stays open.
TEST_F(RemotePadTest, AFailedLeaveKeepsThePadOpen) {
    auto pad = open();
    // Cut only after the pad is open, so the pad starts with a working connection and meets the
    // failure on leaving.
    transmitter->disconnectRemoteDevice();
    driver.tapNavigationItem(navigation, pad->dismissBarButton());
    // Long enough for a close or a later key to happen if one had been scheduled in spite of the
    // failure.
    clock.advance(5);
    EXPECT_TRUE(driver.huds(pad->view()).empty());
    EXPECT_EQ(root->presentedViewController(), navigation);
    EXPECT_TRUE(frames("1:").empty());
}

// The button shows only if the country is not CN and the capability reads "enable". An unknown
// country counts as outside China, while an absent capability counts as off.
TEST_F(RemotePadTest, LoginButtonHiddenInChinaAndWithoutTheSocialCapability) {
    const struct {
        std::optional<std::string> country;
        std::optional<std::string> social;
        bool hidden;
    } cases[] = {{"TW", "enable", false},
                 {"CN", "enable", true},
                 {"TW", std::nullopt, true},
                 {"TW", "disable", true},
                 {std::nullopt, "enable", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country.value_or("none") + " " + c.social.value_or("none"));
        plat::DeviceInfo::shared().pinCountry(c.country);
        ZKPrototypeDevice::StringDictionary capabilities{{"photo", "enable"}};
        // Leaves the entry out altogether when there is no value, a different input from the
        // "disable" case though both hide the button.
        if (c.social) {
            capabilities["social"] = *c.social;
        }
        // Country and capabilities are set before the view is first asked for, since each case
        // builds a new pad and checks what it shows on loading.
        record->setBitmaskDictionary(capabilities);
        auto pad = plat::ui::create<ZKLumoraSettingViewController>();
        pad->view();
        EXPECT_EQ(pad->fbLoginButton()->isHidden(), c.hidden);
        EXPECT_EQ(pad->versionLabel()->text(), "1.2(34)");
    }
}

TEST_F(RemotePadTest, LoginTitlesByDeviceAndSession) {
    // Blue marks a signed-in session and grey a signed-out one, whatever the device.
    const plat::Color blue{0.0, 0.478431, 1.0, 1.0}, grey{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
    const struct {
        // Phones and iPods get one line, the iPad two. The spaces after the line break are part of
        // the title: two before "Log out", three before "Log in".
        std::string model;
        bool open;
        std::string title;
        plat::Color colour;
    } cases[] = {{"iPhone", true, "Logout Facebook", blue},     {"iPod touch", true, "Logout Facebook", blue},
                 {"iPad", true, "Facebook\n  Log out", blue},   {"iPhone", false, "Login Facebook", grey},
                 {"iPod touch", false, "Login Facebook", grey}, {"iPad", false, "Facebook\n   Log in", grey}};
    auto pad = plat::ui::create<ZKLumoraSettingViewController>();
    pad->view();
    // With a kept token, openWithoutInterface can open a session without asking anybody; the open
    // cases assert that it does.
    keepToken();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + (c.open ? " open" : " closed"));
        plat::DeviceInfo::shared().pinModel(c.model);
        // A new session for every case, so one opened earlier cannot make a closed case look
        // signed in.
        auto session = FacebookSession::create();
        if (c.open) {
            ASSERT_TRUE(session->openWithoutInterface(nullptr));
        }
        // Has to come before updateView, which takes title and colour from the active session.
        FacebookSession::setActiveSession(session);
        pad->updateView();
        EXPECT_EQ(pad->fbLoginButton()->currentTitle(), c.title);
        EXPECT_EQ(pad->fbLoginButton()->titleColorForState(plat::ui::ControlStateNormal), c.colour);
    }
}

TEST_F(RemotePadTest, AKeptSignInOpensQuietlyAndATapSignsOutOrIn) {
    // Without the social capability the login button is hidden and could not be tapped.
    record->setBitmaskDictionary(ZKPrototypeDevice::StringDictionary{{"social", "enable"}});
    keepToken();
    auto pad = open();
    // Nothing has been tapped yet: opening the pad is enough to restore the session, and the empty
    // list of opened addresses shows that no browser was involved.
    ASSERT_TRUE(settle([] { return FacebookSession::activeSession()->isOpen(); }));
    EXPECT_EQ(pad->fbLoginButton()->currentTitle(), "Facebook\n  Log out");
    EXPECT_TRUE(driver.openedURLs().empty());

    driver.tap(pad->fbLoginButton());
    EXPECT_FALSE(FacebookSession::activeSession()->isOpen());
    // Signing out also deletes the stored token; if it stayed, the next visit would quietly sign
    // in again.
    EXPECT_FALSE(
        plat::services::SecretStore::shared().lookup("facebook", facebook.settings()["facebookAppId"].asString()));
    EXPECT_EQ(pad->fbLoginButton()->currentTitle(), "Facebook\n   Log in");

    // Signed out, a tap signs in through the browser.
    driver.tap(pad->fbLoginButton());
    ASSERT_EQ(driver.openedURLs().size(), 1u);
    // Plays the person's part: the approved address is visited as a browser would, and 200 is the
    // answer to that visit. The session opens only afterwards, so it is awaited.
    ASSERT_EQ(support::visitAsBrowser(facebook.approve(driver.openedURLs().back())), 200);
    ASSERT_TRUE(settle([] { return FacebookSession::activeSession()->isOpen(); }));
    // The title has a wait of its own because it may follow the session's change a little later.
    EXPECT_TRUE(settle([&] { return pad->fbLoginButton()->currentTitle() == "Facebook\n  Log out"; }));
}

// A suite of its own: text is drawn with the golden font set-up from the process's first picture.
class RemotePadGolden : public RemotePadTest {
protected:
    // The idiom, model and screen are pinned before the window and the pad exist, so that both are
    // laid out for a 320 by 568 phone at scale 1.
    RemotePadGolden() {
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::phone);
        plat::DeviceInfo::shared().pinModel("iPhone");
        plat::DeviceInfo::shared().pinScreen({320, 568}, 1);
        record->setBitmaskDictionary(ZKPrototypeDevice::StringDictionary{{"social", "enable"}});
    }
    // Set up after the base fixture, whose home folder it needs, and before this class's
    // constructor body runs.
    support::GoldenFonts m_fonts{home.path()};
};

TEST_F(RemotePadGolden, LooksAsDrawnOnAPhone) {
    open();
    // Gives animations and delayed changes time to end, so the picture is taken of a pad at rest.
    clock.advance(3);
    support::expectGoldenImage(window->snapshot(1), "remote-pad-phone");
}

}  // namespace
