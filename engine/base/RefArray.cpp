/*
 * Manages an array that owns one reference per item: append retains, the removal functions
 * release. Append does not grow the array, so callers run refArrayEnsureExtraCapacity first.
 */
#include "engine/base/RefArray.h"

#include "engine/base/CArrayAllocation.h"
#include "engine/base/Ref.h"

namespace lumo2d {

RefArray* refArrayNew(int64_t capacity) {
    return newCArray<RefArray>(capacity, true);
}

void refArrayFree(RefArray** array) {
    if (*array == nullptr) {
        return;
    }
    refArrayRemoveAll(*array);
    std::free((*array)->items);
    std::free(*array);
    *array = nullptr;
}

void refArrayRemoveAll(RefArray* array) {
    while (array->count > 0) {
        // The count drops before the release, so a destructor that looks at the array no longer
        // finds the dying item.
        array->items[--array->count]->release();
    }
}

void refArrayDoubleCapacity(RefArray* array) {
    array->capacity *= 2;
    array->items = growBlock(array->items, array->capacity);
}

void refArrayEnsureExtraCapacity(RefArray* array, int64_t extra) {
    // Doubling only makes progress from a capacity above 0. A full array of 10 asked for 1 more
    // goes to 20.
    while (array->capacity < array->count + extra) {
        refArrayDoubleCapacity(array);
    }
}

int64_t refArrayIndexOf(const RefArray* array, const Ref* item) {
    for (int64_t i = 0; i < array->count; ++i) {
        if (array->items[i] == item) {
            return i;
        }
    }
    return -1;
}

bool refArrayContains(const RefArray* array, const Ref* item) {
    return refArrayIndexOf(array, item) != -1;
}

void refArrayAppend(RefArray* array, Ref* item) {
    item->retain();
    array->items[array->count++] = item;
}

void refArrayRemoveAt(RefArray* array, int64_t index, bool releaseItem) {
    // With releaseItem false the array's reference is not given up, and passes to the caller.
    if (releaseItem && array->items[index] != nullptr) {
        array->items[index]->release();
    }
    closeGap(array, index);
}

}  // namespace lumo2d
