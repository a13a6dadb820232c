#pragma once
// The app's own helpers on the application: the one way screens show a simple alert or an error,
// and the app's orientation rule. The alerts may be asked for from any thread; they are made and
// shown on the main queue after the caller has returned.

#include "platform/foundation/Error.h"

#include <optional>
#include <string>

namespace Zorkon {

// The title and message are shown unchanged (the caller localises them), with no delegate and
// one localised "OK" button.
void showSimpleAlertMessageWithTitle(const std::string& title, const std::string& alertMsg);

// A localised "Error" alert with the error's localised description; nothing for no error.
void showError(const std::optional<plat::Error>& error);

// Landscape left and right on a pad; portrait on a phone, or when the device reports no idiom.
unsigned supportedInterfaceOrientations();

}  // namespace Zorkon
