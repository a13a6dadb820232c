#pragma once
// How the document screens open a document: the viewer's storyboard screen on the URL, with no
// back item, pushed (animated) onto the given navigation controller. Without one nothing is shown.

#include "platform/foundation/URL.h"
#include "platform/ui/NavigationController.h"

#include <memory>

namespace ZKDocumentViewerOpening {

void pushViewer(const std::shared_ptr<plat::ui::NavigationController>& navigation, const plat::URL& url);

}  // namespace ZKDocumentViewerOpening
