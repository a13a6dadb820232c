/*
 * Keeps one process-wide table from nib name to loader; loadNibNamed finds the loader and runs it
 * with the caller's owner.
 */
#include "platform/ui/Nib.h"

#include "platform/core/Assert.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/NamedRegistry.h"

namespace plat::ui {

namespace {

NamedRegistry<Nib::Loader>& loaders() {
    // Created on first use and never deleted, so it works during static initialisation and
    // outlasts static destructors.
    static auto* shared = new NamedRegistry<Nib::Loader>();
    return *shared;
}

}  // namespace

void Nib::registerNib(const std::string& name, Loader loader) {
    loaders().add(name, std::move(loader));
}

bool Nib::isRegistered(const std::string& name) {
    return loaders().contains(name);
}

void Nib::resetForTesting() {
    loaders().clear();
}

std::vector<std::shared_ptr<View>> Nib::loadNibNamed(const std::string& name, void* owner) {
    requireMainThread("Nib::loadNibNamed");
    auto loader = loaders().find(name);
    // The check must precede the dereference below.
    ZK_ASSERT(loader, "Could not load NIB in bundle with name '" + name + "'");
    return (*loader)(owner);
}

}  // namespace plat::ui
