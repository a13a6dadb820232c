#pragma once
// Which of a page's dialogs the browser answers itself as it opens, so the page goes on whoever
// waits on the main queue: a page asking before it is left is left, as the person asked for a new
// page or the screen. Its alert(), confirm() and prompt() go to the page's view, which asks the
// person (PageDialogs).

#include "platform/foundation/Value.h"

namespace plat::web::DialogPolicy {

inline constexpr const char* kOpening = "Page.javascriptDialogOpening";
inline constexpr const char* kAnswer = "Page.handleJavaScriptDialog";

// Whether the dialog that kOpening's `params` describe is answered here.
bool answersHere(const plat::Value& params);
// The parameters of kAnswer for such a dialog.
plat::Value answerTo(const plat::Value& params);

}  // namespace plat::web::DialogPolicy
