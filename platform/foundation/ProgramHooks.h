#pragma once
// What the layers under the UI ask of the program around them: an alert on screen, a URL opened
// outside the app, and a URL handed back to the app as if another app had opened it. The program
// installs the hooks at start, before anything runs (plat::ui::installProgramHooks); until then an
// alert shows nowhere and no URL opens.

#include "platform/foundation/URL.h"

#include <functional>
#include <string>

namespace plat {

struct ProgramHooks {
    // An alert with the title and message as given and one button titled `button`; returns at once.
    std::function<void(const std::string& title, const std::string& message, const std::string& button)> showAlert;
    // Answers whether the URL was handed to something that opens it.
    std::function<bool(const URL& url)> openURL;
    // Answers whether the app handled the URL.
    std::function<bool(const URL& url, const std::string& sourceApplication)> openURLFromOutside;
};

// Replaces the hooks; an empty one does nothing (and answers false).
void installProgramHooks(ProgramHooks hooks);

void showAlert(const std::string& title, const std::string& message, const std::string& button);
bool openURL(const URL& url);
bool openURLFromOutside(const URL& url, const std::string& sourceApplication);

}  // namespace plat
