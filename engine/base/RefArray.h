#pragma once
// A growable C array that holds one reference to each item. It grows by doubling and never shrinks;
// removal keeps the order of the rest. Append and index access check nothing: callers make room first
// and keep indices below the count.

#include <cstdint>

namespace lumo2d {

class Ref;

struct RefArray {
    int64_t count;
    int64_t capacity;
    Ref** items;
};

RefArray* refArrayNew(int64_t capacity);  // 0 means 7
void refArrayFree(RefArray** array);      // releases the items, frees, nulls the caller's pointer
void refArrayRemoveAll(RefArray* array);  // releases from the last item to the first
void refArrayDoubleCapacity(RefArray* array);
void refArrayEnsureExtraCapacity(RefArray* array, int64_t extra);
int64_t refArrayIndexOf(const RefArray* array, const Ref* item);  // -1 when absent
bool refArrayContains(const RefArray* array, const Ref* item);
void refArrayAppend(RefArray* array, Ref* item);
void refArrayRemoveAt(RefArray* array, int64_t index, bool releaseItem);

}  // namespace lumo2d
