#pragma once
// Opens a URL with the desktop's handler (xdg-open), started with an argument vector, never
// through a shell. False when no display exists or the handler cannot be started.

#include "platform/foundation/URL.h"

namespace plat::ui {

bool openWithDesktop(const URL& url);

}  // namespace plat::ui
