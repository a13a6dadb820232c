#pragma once
// Views and controllers are made in two steps so that a subclass's init() may call what its own
// subclasses override: construct, then init(). create<T>(args…) does both.

#include <memory>
#include <utility>

namespace plat::ui {

template <class T, class... Args>
std::shared_ptr<T> create(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    object->init();
    return object;
}

}  // namespace plat::ui
