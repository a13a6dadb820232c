#include "engine/base/Vector.h"
#include "engine/base/tests/LoggedRef.h"

#include <gtest/gtest.h>

namespace lumo2d {
namespace {

using testing::DeathLog;
using testing::LoggedRef;

// Every copy, assignment, erase and destruction gives back exactly the references it took.
TEST(Vector, CopyAssignEraseAndDestroyBalanceCounts) {
    DeathLog log;
    LoggedRef a(&log, "a"), b(&log, "b"), c(&log, "c");
    {
        Vector<LoggedRef*> first;
        first.reserve(1);
        first.pushBack(&a);
        first.pushBack(&b);
        first.pushBack(&c);  // grows past the reserved room
        EXPECT_EQ(first.size(), 3u);
        EXPECT_EQ(b.getReferenceCount(), 2u);

        Vector<LoggedRef*> copy(first);
        EXPECT_EQ(b.getReferenceCount(), 3u);
        copy.erase(0);
        EXPECT_EQ(a.getReferenceCount(), 2u);
        ASSERT_EQ(copy.size(), 2u);
        EXPECT_EQ(copy[0], &b);
        EXPECT_EQ(copy[1], &c);

        Vector<LoggedRef*> assigned;
        assigned.pushBack(&c);
        assigned = copy;  // drops its c, takes b and c
        EXPECT_EQ(c.getReferenceCount(), 4u);
        const auto& self = assigned;
        assigned = self;
        EXPECT_EQ(c.getReferenceCount(), 4u);

        const size_t room = first.capacity();
        first.clear();
        EXPECT_EQ(first.capacity(), room);
        EXPECT_EQ(a.getReferenceCount(), 1u);
    }
    for (LoggedRef* object : {&a, &b, &c}) {
        EXPECT_EQ(object->getReferenceCount(), 1u);
    }
    EXPECT_TRUE(log.empty());
}

// Clearing releases from first to last, so the vector can be the only owner.
TEST(Vector, ClearReleasesFirstToLast) {
    DeathLog log;
    Vector<LoggedRef*> owner;
    for (const char* name : {"a", "b", "c"}) {
        auto* object = new LoggedRef(&log, name);
        owner.pushBack(object);
        object->release();
    }
    owner.clear();
    EXPECT_EQ(log, (DeathLog{"a", "b", "c"}));
}

}  // namespace
}  // namespace lumo2d
