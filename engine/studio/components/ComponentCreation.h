#pragma once
// Creation and factory registration shared by the scene components: a new component is kept when
// its init succeeds (autoreleased), deleted otherwise.

#include "engine/base/ObjectFactory.h"
#include "engine/base/Ref.h"

#include <string>

namespace lumostudio {

template <typename T>
T* createComponent(T* component) {
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

template <typename T>
lumo2d::ObjectFactory::TInfo registerComponent(const std::string& name) {
    return lumo2d::ObjectFactory::TInfo(name, []() -> lumo2d::Ref* { return T::create(); });
}

}  // namespace lumostudio
