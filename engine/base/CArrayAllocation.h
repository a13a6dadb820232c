#pragma once
// Storage for the engine's C arrays (count, capacity, items): an exhausted heap throws std::bad_alloc
// instead of handing back null.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace lumo2d {

template <typename T>
T* checkedAllocation(T* block) {
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

template <typename T>
T* growBlock(T* items, int64_t capacity) {
    return checkedAllocation(static_cast<T*>(std::realloc(items, static_cast<size_t>(capacity) * sizeof(T))));
}

// A new empty array; a capacity of 0 means 7.
template <typename Array>
Array* newCArray(int64_t capacity, bool zeroFilled) {
    using Item = std::remove_pointer_t<decltype(Array::items)>;
    if (capacity == 0) {
        capacity = 7;
    }
    auto* array = checkedAllocation(static_cast<Array*>(std::malloc(sizeof(Array))));
    array->count = 0;
    array->capacity = capacity;
    const auto slots = static_cast<size_t>(capacity);
    array->items = checkedAllocation(
        static_cast<Item*>(zeroFilled ? std::calloc(slots, sizeof(Item)) : std::malloc(slots * sizeof(Item))));
    return array;
}

// Drops the item at index from the count and moves the ones after it down a place.
template <typename Array>
void closeGap(Array* array, int64_t index) {
    --array->count;
    std::memmove(&array->items[index], &array->items[index + 1],
                 static_cast<size_t>(array->count - index) * sizeof(array->items[0]));
}

}  // namespace lumo2d
