#pragma once
// Nibs by name: the code that owns a layout registers a loader that builds the top-level views,
// fills the owner's outlets and wires its actions. Loading an unknown nib is a programming error
// naming it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class View;

class Nib {
public:
    // The owner is whatever the caller passes (usually the screen); the loader casts it.
    using Loader = std::function<std::vector<std::shared_ptr<View>>(void* owner)>;

    static void registerNib(const std::string& name, Loader loader);
    static bool isRegistered(const std::string& name);
    static void resetForTesting();
    // The nib's top-level views.
    static std::vector<std::shared_ptr<View>> loadNibNamed(const std::string& name, void* owner);
};

}  // namespace plat::ui
