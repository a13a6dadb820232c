#pragma once
// The app's helpers on the application that need the app itself: its delegate, the image picker
// the screens use, and saving into the Documents folder. (The alerts and the orientation rule are
// in app/receivers/Zorkon.h.)

#include "platform/foundation/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerController.h"

#include <memory>
#include <string>

class ZKAppDelegate;

namespace Zorkon {

// The shared application's delegate; null before launch or under another delegate.
std::shared_ptr<ZKAppDelegate> appDelegate();

// A new picker of still pictures from the photo library, editing off, with the delegate; the
// caller shows it.
std::shared_ptr<plat::ui::ImagePickerController> imagePickerWithDelegate(
    plat::ui::Application& application, std::weak_ptr<plat::ui::ImagePickerControllerDelegate> delegate);

// Writes the bytes to the named file in Documents, in place (not atomically), and reports nothing.
// A name that resolves outside Documents writes nothing.
void saveDataToDocFolder(plat::ui::Application& application, const plat::Data& data, const std::string& fileName);

}  // namespace Zorkon
