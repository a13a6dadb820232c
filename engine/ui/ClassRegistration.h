#pragma once
// Registers a class with the object factory under its name, through a file-static record made
// before main, in the file that defines the class:
//
//     const ObjectFactory::TInfo buttonType = registerClass<Button>("Button");
//
// The creator hands out T::getInstance() when the class has a single instance (the readers) and a
// new autoreleased T::create() otherwise (the widgets). The library is linked whole, so the record
// is kept although nothing refers to it.

#include "engine/base/ObjectFactory.h"
#include "engine/base/Ref.h"

#include <string>

namespace lumo2d::ui {

template <typename T>
ObjectFactory::TInfo registerClass(const std::string& name) {
    return ObjectFactory::TInfo(name, []() -> Ref* {
        if constexpr (requires { T::getInstance(); }) {
            return T::getInstance();
        } else {
            return T::create();
        }
    });
}

}  // namespace lumo2d::ui
