/*
 * Builds the viewer from its storyboard and gives it the URL and the logout flag before pushing
 * it, so it is configured when it appears; an initial screen of another class fails the cast and
 * ends the call quietly.
 */
#include "app/documents/ZKDocumentViewerOpening.h"

#include "app/documents/ZKDocumentViewController.h"
#include "platform/ui/Storyboard.h"

namespace ZKDocumentViewerOpening {

void pushViewer(const std::shared_ptr<plat::ui::NavigationController>& navigation, const plat::URL& url) {
    ZKDocumentViewController::registerStoryboard();
    auto viewer = std::dynamic_pointer_cast<ZKDocumentViewController>(
        plat::ui::Storyboard::storyboardWithName(ZKDocumentViewController::kStoryboardName)
            ->instantiateInitialViewController());
    if (!viewer) {
        return;
    }
    viewer->setDocURL(url);
    viewer->setShowLogoutButton(false);
    if (navigation) {
        navigation->pushViewController(viewer, true);
    }
}

}  // namespace ZKDocumentViewerOpening
