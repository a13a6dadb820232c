// Page lifetimes read from the page's text, expiry on the clock, and the cache's byte bound.

#include "app/documents/CachedObject.h"
#include "app/documents/JsPageCache.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Date.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks how a page's life is read from text, when it runs out on the manual clock, and which
// pages the cache drops. The pages are filler bytes built here, because size and time matter to
// the checks and content does not. The cache test is one running sequence: each store changes
// which page is oldest, so its steps can't be reordered.
CachedObject::Bytes bytesOfSize(size_t size) {
    return std::make_shared<const plat::Data>(size, uint8_t(1));
}

TEST(CachedObject, LifetimeIsTheLeadingIntegerSaturated) {
    // Reading stops at the first character that is no digit, so "3.9" gives 3, and a sign must
    // touch its digits, so "- 4" gives 0. The last two rows overflow and stick at the limits;
    // -2147483649 is one below the minimum.
    const std::pair<const char*, int32_t> cases[] = {
        {"10", 10},
        {" \t-5x", -5},
        {"+7", 7},
        {"3.9", 3},
        {"abc", 0},
        {"", 0},
        {"- 4", 0},
        {"99999999999999999999", std::numeric_limits<int32_t>::max()},
        {"-2147483649", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(CachedObject(nullptr, std::string(text)).expiredInSeconds(), expected) << text;
    }
    // An explicit nullopt means zero seconds, unlike leaving the argument out, which takes the
    // default.
    EXPECT_EQ(CachedObject(nullptr, std::nullopt).expiredInSeconds(), 0);
    EXPECT_EQ(CachedObject(nullptr).expiredInSeconds(), CachedObject::kDefaultExpiredInSeconds);
}

TEST(CachedObject, CreateTimeIsWholeSecondsAndExpiryCountsTheFraction) {
    // Created at 100.75, the page counts as made at 100. At 110.0 its age is exactly 10 and it
    // still holds; at 110.01 it is over. Counting from 100.75 would have kept it until 110.75.
    plat::testing::ManualClock clock(plat::Date::kTimeIntervalBetween1970AndReferenceDate + 100.75);
    CachedObject page(bytesOfSize(1), std::string("10"));
    EXPECT_EQ(page.createTime(), 100);
    clock.advance(9.25);
    EXPECT_FALSE(page.isExpired());
    clock.advance(0.01);
    EXPECT_TRUE(page.isExpired());
}

TEST(JsPageCache, OldestPagesGoFirstPastTheByteBound) {
    plat::testing::ManualClock clock;
    JsPageCache cache(100);
    auto store = [&](const std::string& key, size_t size) {
        cache.setObject(key, std::make_shared<CachedObject>(bytesOfSize(size), std::string("60")));
    };
    // Each entry costs 39 bytes plus its one-letter key, so two take 80 of the 100.
    store("a", 39);
    store("b", 39);
    store("c", 39);  // 120 bytes with keys: "a" goes
    EXPECT_EQ(cache.objectForKey("a"), nullptr);
    store("b", 39);  // stored again: now the newest
    store("d", 39);
    EXPECT_EQ(cache.objectForKey("c"), nullptr);
    EXPECT_NE(cache.objectForKey("b"), nullptr);
    EXPECT_NE(cache.objectForKey("d"), nullptr);
    EXPECT_EQ(cache.byteCount(), 80u);

    store("huge", 200);  // larger than the whole cache: not kept, nothing else lost
    EXPECT_EQ(cache.objectForKey("huge"), nullptr);
    EXPECT_EQ(cache.count(), 2u);
    // A page without bytes still takes an entry.
    cache.setObject("failed", std::make_shared<CachedObject>(nullptr, std::string("60")));
    EXPECT_EQ(cache.count(), 3u);
}

}  // namespace
