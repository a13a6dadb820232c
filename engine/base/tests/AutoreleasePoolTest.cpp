#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/base/tests/LoggedRef.h"

#include <gtest/gtest.h>

namespace lumo2d {
namespace {

using testing::DeathLog;
using testing::LoggedRef;

class AutoreleasePoolTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::destroyInstance(); }
    AutoreleasePool* pool() { return PoolManager::getInstance()->getCurrentPool(); }
    DeathLog log;
};

// Objects made in one frame die at its clear in the order they were made; a retained one survives.
TEST_F(AutoreleasePoolTest, ClearReleasesInOrderAndRetainedObjectsSurvive) {
    LoggedRef::create(&log, "a");
    LoggedRef* kept = LoggedRef::create(&log, "b");
    kept->retain();
    LoggedRef::create(&log, "c");

    pool()->clear();
    EXPECT_EQ(log, (DeathLog{"a", "c"}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(pool()->getObjectCount(), 0u);

    kept->release();
    EXPECT_EQ(log, (DeathLog{"a", "c", "b"}));
}

// Autoreleasing twice gives up two references, both taken back at the same clear.
TEST_F(AutoreleasePoolTest, ObjectAutoreleasedTwiceDiesAtThatClear) {
    LoggedRef* twice = LoggedRef::create(&log, "twice");
    twice->retain();
    twice->autorelease();
    pool()->clear();
    EXPECT_EQ(log, DeathLog{"twice"});
}

// A failed init destroys the object at once and leaves the pool as it was.
TEST_F(AutoreleasePoolTest, FailedInitReturnsNullAndLeavesPoolAlone) {
    LoggedRef::create(&log, "ok");
    EXPECT_EQ(LoggedRef::create(&log, "broken", false), nullptr);
    EXPECT_EQ(log, DeathLog{"broken"});
    EXPECT_EQ(pool()->getObjectCount(), 1u);
}

// A destructor that autoreleases during a clear hands its object to the next clear, not this one.
TEST_F(AutoreleasePoolTest, ObjectAutoreleasedDuringClearWaitsForNextClear) {
    LoggedRef* first = LoggedRef::create(&log, "first");
    first->setOnDestroy([this] { LoggedRef::create(&log, "late"); });
    LoggedRef::create(&log, "second");

    pool()->clear();
    EXPECT_EQ(log, (DeathLog{"first", "second"}));
    EXPECT_EQ(pool()->getObjectCount(), 1u);

    pool()->clear();
    EXPECT_EQ(log, (DeathLog{"first", "second", "late"}));
}

// Destroying the manager releases what waits, even what destructors autorelease on the way out;
// the next use starts over with a fresh default pool.
TEST_F(AutoreleasePoolTest, DestroyInstanceReleasesWaitingObjectsAndStartsOver) {
    LoggedRef* first = LoggedRef::create(&log, "waiting");
    first->setOnDestroy([this] { LoggedRef::create(&log, "late"); });

    PoolManager::destroyInstance();
    EXPECT_EQ(log, (DeathLog{"waiting", "late"}));

    EXPECT_EQ(pool()->getName(), "lumo2d autorelease pool");
    EXPECT_EQ(pool()->getObjectCount(), 0u);
}

}  // namespace
}  // namespace lumo2d
