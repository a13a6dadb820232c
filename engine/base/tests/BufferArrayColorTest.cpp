/*
 * Checks the raw byte buffer, the counted and the plain pointer array, and the colour conversions
 * at their limits, through one table of labelled lambdas. The single test walks the table and runs
 * each lambda under a trace that carries its label. Each row builds the buffers and arrays it
 * needs, so rows can be added, removed or reordered freely. Reference counts and a death log make
 * visible what the counted array keeps alive and when it lets go.
 */
#include "engine/base/Color.h"
#include "engine/base/Data.h"
#include "engine/base/PlainArray.h"
#include "engine/base/RefArray.h"
#include "engine/base/tests/LoggedRef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace lumo2d {
namespace {

using testing::DeathLog;
using testing::LoggedRef;

// The length comes from strlen, so no terminator is copied: "abc" gives 3 bytes and the size has
// to be passed along separately. The caller owns the block; every call here hands it straight to a
// Data through fastSet.
unsigned char* mallocBytes(const char* text) {
    auto* block = static_cast<unsigned char*>(std::malloc(std::strlen(text)));
    std::memcpy(block, text, std::strlen(text));
    return block;
}

struct Case {
    const char* what;
    std::function<void()> check;
};

// The buffer, the two C arrays and the colours at their edges.
TEST(BufferArrayColor, EdgeCases) {
    const Case cases[] = {
        {"copy of 0 bytes is null",
         [] {
             Data data;
             // Filled first, so that the copy of 0 bytes has something to get rid of and cannot
             // pass merely because the buffer started out null.
             data.copy(reinterpret_cast<const unsigned char*>("abc"), 3);
             data.copy(reinterpret_cast<const unsigned char*>("abc"), 0);
             EXPECT_TRUE(data.isNull());
             EXPECT_EQ(data.getBytes(), nullptr);
         }},
        {"bytes with size 0 count as null",
         [] {
             Data data;
             // The pointer is real here and only the size is 0, so isNull() has to look at the
             // size as well.
             data.fastSet(mallocBytes("x"), 0);
             EXPECT_TRUE(data.isNull());
         }},
        {"copy construction duplicates the bytes",
         [] {
             Data source;
             source.fastSet(mallocBytes("abc"), 3);
             Data copy(source);
             // Asserted rather than expected, because the memcmp below reads 3 bytes and a shorter
             // copy would be overrun.
             ASSERT_EQ(copy.getSize(), 3);
             EXPECT_NE(copy.getBytes(), source.getBytes());
             EXPECT_EQ(std::memcmp(copy.getBytes(), "abc", 3), 0);
         }},
        {"moving into a filled buffer frees its block and empties the source",
         [] {
             Data target;
             target.fastSet(mallocBytes("old"), 3);  // a leak here would be reported by the sanitizer
             Data source;
             source.fastSet(mallocBytes("newer"), 5);
             // Taken before the move, since afterwards the source no longer knows the block.
             // Comparing it with the target's pointer shows that the block changed hands and was
             // not copied.
             unsigned char* moved = source.getBytes();
             target = std::move(source);
             EXPECT_EQ(target.getBytes(), moved);
             EXPECT_EQ(target.getSize(), 5);
             EXPECT_TRUE(source.isNull());
             EXPECT_EQ(source.getSize(), 0);
         }},
        {"the null buffer is empty", [] { EXPECT_TRUE(Data::Null.isNull()); }},
        {"refArrayNew(0) has room for 7, and doubles to 14 for 8 items",
         [] {
             RefArray* array = refArrayNew(0);
             EXPECT_EQ(array->capacity, 7);
             // These live on the stack, so their count must never fall to 0. Each starts at 1,
             // appending raises it to 2 and freeing the array brings it back to 1.
             Ref items[8];
             // With nothing stored, 8 places are needed and 7 exist; one doubling gives 14, which
             // is enough.
             refArrayEnsureExtraCapacity(array, 8);
             for (Ref& item : items) {
                 refArrayAppend(array, &item);
             }
             EXPECT_EQ(array->capacity, 14);
             EXPECT_EQ(items[3].getReferenceCount(), 2u);
             EXPECT_EQ(refArrayIndexOf(array, &items[3]), 3);
             refArrayFree(&array);
             EXPECT_EQ(array, nullptr);
             EXPECT_EQ(items[3].getReferenceCount(), 1u);
         }},
        {"removing index 0 with release releases it and keeps the others in order",
         [] {
             DeathLog log;
             RefArray* array = refArrayNew(3);
             for (const char* name : {"a", "b", "c"}) {
                 auto* item = new LoggedRef(&log, name);
                 refArrayAppend(array, item);
                 // The count goes 1 from new, 2 from the append, then 1 again, so the array's own
                 // release is what deletes the item and writes its name to the log.
                 item->release();  // the array holds the only reference
             }
             Ref* b = array->items[1];
             Ref* c = array->items[2];
             refArrayRemoveAt(array, 0, true);
             EXPECT_EQ(log, DeathLog{"a"});
             ASSERT_EQ(array->count, 2);
             EXPECT_EQ(array->items[0], b);
             EXPECT_EQ(array->items[1], c);
             EXPECT_FALSE(refArrayContains(array, nullptr));
             refArrayFree(&array);
             EXPECT_EQ(log, (DeathLog{"a", "c", "b"}));  // released from the last item to the first
         }},
        {"plainArrayInsertAt at capacity 7 holding 6 values doubles to 14 and shifts",
         [] {
             PlainArray* array = plainArrayNew(0);
             int values[7];
             for (int i = 0; i < 6; ++i) {
                 plainArrayInsertAt(array, &values[i], i);
             }
             EXPECT_EQ(array->capacity, 7);
             // Six values are in 7 slots and this one would fill the last. The array grows already
             // at this point, so it keeps a slot to spare instead of waiting until it is full.
             plainArrayInsertAt(array, &values[6], 0);
             EXPECT_EQ(array->capacity, 14);
             ASSERT_EQ(array->count, 7);
             EXPECT_EQ(array->items[0], &values[6]);
             // Inserting at 0 moves every value up by one, so the last one goes from index 5 to
             // index 6.
             EXPECT_EQ(array->items[6], &values[5]);
             plainArrayRemoveAt(array, 0);
             EXPECT_EQ(array->items[0], &values[0]);
             EXPECT_EQ(array->count, 6);
             plainArrayFree(array);
         }},
        {"float colour to bytes truncates",
         [] {
             // 0.5 * 255 is 127.5 and becomes 127; below, 0.999 * 255 is about 254.7 and becomes
             // 254. Rounding would give 128 and 255.
             EXPECT_EQ(Color4B(Color4F(1, 0.5f, 0, 1)), Color4B(255, 127, 0, 255));
             EXPECT_EQ(Color4B(Color4F(0.999f, 0, 0, 0)).r, 254);
             EXPECT_EQ(Color4B(Color4F::ORANGE), Color4B::ORANGE);
         }},
        {"float colour outside 0..1 saturates",
         [] { EXPECT_EQ(Color4B(Color4F(1.5f, -0.25f, 300.0f, -1e9f)), Color4B(255, 0, 255, 0)); }},
        {"3-byte colour against 4-byte colour weighs alpha",
         [] {
             // A 3-byte colour compares as if its alpha were 255: the same white with alpha 128
             // differs, while opaque white does not.
             EXPECT_TRUE(Color3B::WHITE != Color4B(255, 255, 255, 128));
             EXPECT_FALSE(Color3B::WHITE != Color4B::WHITE);
             EXPECT_TRUE(Color3B::WHITE != Color4B::YELLOW);
             EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

}  // namespace
}  // namespace lumo2d
