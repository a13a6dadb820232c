#pragma once
// A pointer member that holds a reference: storing takes one on the new object and drops the one
// on the old (in that order, so storing the same object again is safe).

namespace lumostudio {

template <class T, class U>
void storeRetained(T*& slot, U* object) {
    if (object != nullptr) {
        object->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
}

}  // namespace lumostudio
