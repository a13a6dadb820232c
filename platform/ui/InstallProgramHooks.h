#pragma once
// Routes the program hooks of the layers under the UI to the application: alerts become alert
// views, URLs go to Application::openURL and openURLFromOutside. The program calls it at start.

namespace plat::ui {

void installProgramHooks();

}  // namespace plat::ui
