/*
 * Checks which observers a post reaches, in what order, and when a removal takes effect. The tests
 * register blocks that leave a trace, in a shared vector or a counter, then post and compare the
 * whole trace, so a missing, extra or misplaced call fails alike. Delivery is expected within
 * post() itself, since the traces are read straight after it.
 */
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace {

using plat::Notification;
using plat::NotificationCenter;

TEST(NotificationCenter, DeliversByNameAndObjectFilterWithUserInfo) {
    NotificationCenter center;
    int sender = 0;
    int otherSender = 0;
    std::vector<std::string> seen;
    // The returned token is dropped here and the observer is still expected to be called, so a
    // token does not end its registration by going away.
    center.addObserver("changed", &sender, [&](const Notification& n) {
        // at() throws when the key is missing, so this block relies on the filter to keep out the
        // "unrelated" post, which carries no user info.
        seen.push_back("filtered:" + std::any_cast<std::string>(n.userInfo.at("type")));
    });
    auto any = center.addObserver("changed", nullptr, [&](const Notification& n) {
        seen.push_back(n.object == &sender ? "any:sender" : "any:other");
    });
    center.addObserver("", nullptr, [&](const Notification& n) { seen.push_back("every:" + n.name); });

    center.post("changed", &sender, {{"type", std::string("found")}});
    center.post("changed", &otherSender, {{"type", std::string("gone")}});
    center.post("unrelated");
    center.removeObserver(any);
    center.post("changed", &otherSender, {{"type", std::string("gone")}});

    // The first post reaches all three in order of registration, the second misses the filtered
    // one, the third reaches only the last, and so does the fourth once the middle one is removed:
    // 3 + 2 + 1 + 1 = 7 entries.
    EXPECT_EQ(seen, (std::vector<std::string>{"filtered:found", "any:sender", "every:changed", "any:other",
                                              "every:changed", "every:unrelated", "every:changed"}));
}

TEST(NotificationCenter, WeakObserversAreSkippedOnceGoneAndRemovableByAddress) {
    NotificationCenter center;
    auto alive = std::make_shared<int>(1);
    auto dying = std::make_shared<int>(2);
    int calls = 0;
    center.addObserver(alive, "n", nullptr, [&](const Notification&) { ++calls; });
    // Adding 100 instead of 1 tells a wrong call to this observer apart from a repeated call to
    // the other.
    center.addObserver(dying, "n", nullptr, [&](const Notification&) { calls += 100; });
    dying.reset();
    center.post("n");
    EXPECT_EQ(calls, 1);

    center.removeObserver(alive.get());
    center.post("n");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    NotificationCenter center;
    std::vector<std::string> seen;
    // Declared ahead of the first observer, whose block captures it by reference; it gets its
    // value before the post runs that block.
    NotificationCenter::ObserverToken second;
    center.addObserver("n", nullptr, [&](const Notification&) {
        seen.push_back("first");
        center.removeObserver(second);
        center.addObserver("n", nullptr, [&](const Notification&) { seen.push_back("added during post"); });
    });
    second = center.addObserver("n", nullptr, [&](const Notification&) { seen.push_back("second"); });
    center.post("n");
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

}  // namespace
