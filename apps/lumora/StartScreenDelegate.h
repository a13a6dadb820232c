#pragma once
// The application delegate lumora starts with until the app's own delegate takes its place: one
// window, sized to the screen, showing the program's name, a text field and a button that shows
// (and logs) what was typed.

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

#include <memory>

class StartScreenDelegate : public plat::ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(plat::ui::Application& application,
                                                  const plat::Value& options) override;

private:
    std::shared_ptr<plat::ui::Window> m_window;
};
