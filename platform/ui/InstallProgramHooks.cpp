/*
 * Supplies the lower layers with three callbacks that capture nothing and reach the shared
 * Application, or build an alert, at the moment they are called.
 */
#include "platform/ui/InstallProgramHooks.h"

#include "platform/foundation/ProgramHooks.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace plat::ui {

void installProgramHooks() {
    // Qualified, because the unqualified name would find this parameterless function in plat::ui
    // first.
    plat::installProgramHooks({
        .showAlert = [](const std::string& title, const std::string& message,
                        const std::string& button) { AlertView::create(title, message, {}, button)->show(); },
        .openURL = [](const URL& url) { return Application::shared().openURL(url); },
        .openURLFromOutside =
            [](const URL& url, const std::string& sourceApplication) {
                return Application::shared().openURLFromOutside(url, sourceApplication);
            },
    });
}

}  // namespace plat::ui
