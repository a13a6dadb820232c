#pragma once
// How a page's dialog is answered as it opens, so the page goes on whoever waits on the main queue.
// No dialog is shown: an alert is dismissed, confirm() and prompt() hear Cancel (false and null),
// and a page asking before it is left is left, as the person asked for a new page or the screen.

#include "platform/foundation/Value.h"

namespace plat::web::DialogPolicy {

inline constexpr const char* kOpening = "Page.javascriptDialogOpening";
inline constexpr const char* kAnswer = "Page.handleJavaScriptDialog";

// The parameters of kAnswer for the dialog that kOpening's `params` describe.
plat::Value answerTo(const plat::Value& params);

}  // namespace plat::web::DialogPolicy
