#pragma once
// The last step of a factory: a new object (null when it could not be allocated) that its
// initialiser accepts is autoreleased and given out; one it refuses is deleted, and null is given.

namespace lumo2d {

template <class T, class Init>
T* autoreleasedIfInit(T* object, Init init) {
    if (object != nullptr && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace lumo2d
