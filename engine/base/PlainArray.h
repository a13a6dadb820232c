#pragma once
// A growable C array of untyped values; nothing is retained. An insertion that fills the last free slot
// doubles the room first, so one slot always stays free. Indices are not checked.

#include <cstdint>

namespace lumo2d {

struct PlainArray {
    int64_t count;
    int64_t capacity;
    void** items;
};

PlainArray* plainArrayNew(int64_t capacity);  // 0 means 7
void plainArrayFree(PlainArray* array);
void plainArrayInsertAt(PlainArray* array, void* value, int64_t index);
void plainArrayRemoveAt(PlainArray* array, int64_t index);

}  // namespace lumo2d
