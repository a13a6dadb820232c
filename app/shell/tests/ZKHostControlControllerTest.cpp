// Guests' casting requests while this computer is the host: one alert at a time in request order,
// answers through the completions, withdrawals, repeated requests and a role that is not "host".

#include "app/shell/ZKHostControlController.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/core/DispatchQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using plat::testing::waitUntil;
using plat::ui::testing::ShownAlert;

ShownAlert hostAlert(const std::string& guest) {
    return {"Host Control", "Allow guest's request? " + guest, {"Deny", "Accept"}};
}

class ZKHostControlControllerTest : public ShellAppFixture {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an app that
    // did not launch.
    void SetUp() override { ASSERT_TRUE(launch()); }

    // Asks from a background queue, as the transmitter does; answers are recorded on the main thread.
    void ask(const std::string& ip, const std::string& name, const std::string& tag = "") {
        // sync returns only after the controller has taken the request, so requests enter in the
        // order the test writes them. The answer comes later, which is why the completion copies
        // ip and tag instead of referring to the arguments.
        transmitterQueue.sync([&] {
            controller->requestFromClient(ip, name, [this, ip, tag](bool accepted) {
                EXPECT_TRUE(plat::DispatchQueue::currentLabel() == "main");
                answers.emplace_back(ip + tag, accepted);
            });
        });
    }
    void withdraw(const std::string& ip) {
        transmitterQueue.sync([&] { controller->requestCancelFromClient(ip); });
    }
    // The alerts on screen once the main queue has run what is due.
    std::vector<ShownAlert> settledAlerts() {
        // Requests and answers reach the screen through the main queue, so the alerts are read
        // only after the manual clock has moved. Half a second covers one alert closing and the
        // next one opening.
        clock.advance(0.5);
        return driver.alerts();
    }

    plat::DispatchQueue transmitterQueue = plat::DispatchQueue::serial("transmitter");
    // The fixture keeps the controller in a shared_ptr so that a test can release it while an
    // alert is up.
    std::shared_ptr<ZKHostControlController> controller = ZKHostControlController::create("host");
    std::vector<std::pair<std::string, bool>> answers;
};

TEST_F(ZKHostControlControllerTest, GuestsAreAskedAboutOneAtATimeInRequestOrder) {
    ask("10.0.0.7", "Bob");
    // An empty name is shown as "NO NAME", so the host still sees which address asks.
    ask("10.0.0.8", "");
    ask("10.0.0.9", "Eve");
    EXPECT_EQ(settledAlerts(), std::vector<ShownAlert>{hostAlert("Bob(10.0.0.7)")});
    ASSERT_TRUE(driver.tapAlertButton("Accept"));
    EXPECT_EQ(settledAlerts(), std::vector<ShownAlert>{hostAlert("NO NAME(10.0.0.8)")});
    ASSERT_TRUE(driver.tapAlertButton("Deny"));
    EXPECT_EQ(settledAlerts(), std::vector<ShownAlert>{hostAlert("Eve(10.0.0.9)")});
    ASSERT_TRUE(driver.tapAlertButton("Accept"));
    EXPECT_TRUE(settledAlerts().empty());
    const std::vector<std::pair<std::string, bool>> expected = {
        {"10.0.0.7", true}, {"10.0.0.8", false}, {"10.0.0.9", true}};
    EXPECT_EQ(answers, expected);
}

TEST_F(ZKHostControlControllerTest, WithdrawnGuestsAreNeverAnswered) {
    ask("10.0.0.7", "Bob");
    ask("10.0.0.8", "Ann");
    ask("10.0.0.9", "Eve");
    // Settling here puts Bob's alert on screen, so the two withdrawals below meet one waiting
    // guest and one shown guest.
    EXPECT_EQ(settledAlerts(), std::vector<ShownAlert>{hostAlert("Bob(10.0.0.7)")});
    withdraw("10.0.0.8");  // before its turn: never shown
    withdraw("10.0.0.7");  // the one shown: its alert closes
    EXPECT_EQ(settledAlerts(), std::vector<ShownAlert>{hostAlert("Eve(10.0.0.9)")});
    ASSERT_TRUE(driver.tapAlertButton("Deny"));
    EXPECT_TRUE(settledAlerts().empty());
    // Only Eve's completion ran. A withdrawal drops the guest's completion instead of calling it
    // with false.
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"10.0.0.9", false}}));
}

TEST_F(ZKHostControlControllerTest, AGuestAskingTwiceGetsOneAlertAndOneAnswer) {
    ask("10.0.0.7", "Bob", "#1");
    ask("10.0.0.8", "Ann");
    EXPECT_EQ(settledAlerts().size(), 1u);
    ask("10.0.0.7", "Bob", "#2");  // while shown
    ask("10.0.0.8", "Ann", "#2");  // while waiting
    ASSERT_TRUE(driver.tapAlertButton("Accept"));
    EXPECT_EQ(settledAlerts(), std::vector<ShownAlert>{hostAlert("Ann(10.0.0.8)")});
    ASSERT_TRUE(driver.tapAlertButton("Accept"));
    EXPECT_TRUE(settledAlerts().empty());
    const std::vector<std::pair<std::string, bool>> expected = {{"10.0.0.7#2", true}, {"10.0.0.8#2", true}};
    EXPECT_EQ(answers, expected);
}

TEST_F(ZKHostControlControllerTest, OnlyTheHostHandlesRequests) {
    // The role is read when a request arrives. One that comes while the role is "guest" is dropped
    // without an alert or an answer, and the later change to "host" does not bring it back.
    controller->setRole("guest");
    EXPECT_FALSE(controller->allowToControl());
    ask("10.0.0.7", "Bob");
    EXPECT_TRUE(settledAlerts().empty());

    controller->setRole("host");
    ask("10.0.0.8", "Ann");
    EXPECT_EQ(settledAlerts().size(), 1u);
    controller->setRole("guest");
    withdraw("10.0.0.8");  // ignored: the alert stays
    EXPECT_EQ(settledAlerts().size(), 1u);
    // An alert already shown still delivers its answer after the role has changed. The list also
    // shows that the first request, made as a guest, was never answered.
    ASSERT_TRUE(driver.tapAlertButton("Deny"));
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"10.0.0.8", false}}));
}

TEST_F(ZKHostControlControllerTest, ReleasingTheControllerClosesItsAlertUnanswered) {
    ask("10.0.0.7", "Bob");
    EXPECT_EQ(settledAlerts().size(), 1u);
    // Dropping the fixture's reference must close the alert, and the guest's completion does not
    // run with a made-up refusal.
    controller.reset();
    EXPECT_TRUE(settledAlerts().empty());
    EXPECT_TRUE(answers.empty());
}

}  // namespace
