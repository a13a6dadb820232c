/*
 * Creates, frees and edits an array of raw pointers, shifting the tail on insertion and removal;
 * the pointed-to values stay the caller's to manage.
 */
#include "engine/base/PlainArray.h"

#include "engine/base/CArrayAllocation.h"

#include <cstring>

namespace lumo2d {

PlainArray* plainArrayNew(int64_t capacity) {
    return newCArray<PlainArray>(capacity, false);
}

void plainArrayFree(PlainArray* array) {
    if (array == nullptr) {
        return;
    }
    std::free(array->items);
    std::free(array);
}

void plainArrayInsertAt(PlainArray* array, void* value, int64_t index) {
    // With count 6 and capacity 7 the capacity becomes 14 before anything moves, so the shifted
    // tail has room.
    if (array->count + 1 == array->capacity) {
        array->capacity = 2 * (array->count + 1);
        array->items = growBlock(array->items, array->capacity);
    }
    std::memmove(&array->items[index + 1], &array->items[index],
                 static_cast<size_t>(array->count - index) * sizeof(void*));
    array->items[index] = value;
    ++array->count;
}

void plainArrayRemoveAt(PlainArray* array, int64_t index) {
    closeGap(array, index);
}

}  // namespace lumo2d
