/*
 * Finds the app's own delegate, sets up a photo picker and writes bytes under Documents; the three
 * functions keep no state between calls.
 */
#include "app/shell/ZorkonApplication.h"

#include "app/shell/ZKAppDelegate.h"
#include "platform/foundation/Paths.h"

#include <filesystem>
#include <fstream>

namespace Zorkon {

std::shared_ptr<ZKAppDelegate> appDelegate() {
    return std::dynamic_pointer_cast<ZKAppDelegate>(plat::ui::Application::shared().delegate());
}

std::shared_ptr<plat::ui::ImagePickerController> imagePickerWithDelegate(
    plat::ui::Application&, std::weak_ptr<plat::ui::ImagePickerControllerDelegate> delegate) {
    auto picker = plat::ui::ImagePickerController::create();
    picker->setSourceType(plat::ui::ImagePickerControllerSourceType::PhotoLibrary);
    picker->setMediaTypes({plat::ui::kUTTypeImage});
    picker->setAllowsEditing(false);
    picker->setDelegate(std::move(delegate));
    return picker;
}

void saveDataToDocFolder(plat::ui::Application&, const plat::Data& data, const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code failed;
    // Resolved like the target below, so a symbolic link in the Documents path does not make the
    // two differ.
    const fs::path folder = fs::weakly_canonical(plat::paths::documents(), failed);
    if (failed || fileName.empty()) {
        return;
    }
    // Resolves links and ".." even when the file does not exist yet; an absolute name replaces the
    // folder here.
    const fs::path target = fs::weakly_canonical(folder / fileName, failed);
    const fs::path inside = target.lexically_relative(folder);
    // "../a.txt" gives a first component of ".." and is refused, "..a.txt" passes, and "." is the
    // folder itself.
    if (failed || inside.empty() || *inside.begin() == ".." || inside == ".") {
        return;
    }
    // Missing subfolders are not created; the open then fails and the write does nothing.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

}  // namespace Zorkon
