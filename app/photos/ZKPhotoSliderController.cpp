/*
 * Fills a screen with one photo slider, pinned to all four edges of the root view, and restarts it
 * on the stored page.
 */
#include "app/photos/ZKPhotoSliderController.h"

#include "platform/ui/LayoutConstraint.h"

#include <map>
#include <string>

ZKPhotoSliderController::~ZKPhotoSliderController() {
    if (m_sliderView) {
        m_sliderView->removeFromSuperview();
    }
}

void ZKPhotoSliderController::init() {
    ZKBaseViewControllerInTabbarController::init();
    m_startPageIndex = 0;
}

void ZKPhotoSliderController::loadView() {
    ZKBaseViewControllerInTabbarController::loadView();
    const auto& root = view();
    // Made by the coder path, which turns off the slider's own autoresizing, so the constraints
    // below are what place it.
    m_sliderView = ZKPhotoSliderView::createWithCoder(root->bounds());
    root->addSubview(m_sliderView);
    const std::map<std::string, std::shared_ptr<plat::ui::View>> views{{"sliderView", m_sliderView}};
    root->addConstraints(plat::ui::LayoutConstraint::constraintsWithVisualFormat("H:|[sliderView]|", views));
    root->addConstraints(plat::ui::LayoutConstraint::constraintsWithVisualFormat("V:|[sliderView]|", views));
}

void ZKPhotoSliderController::reloadPhotos() {
    // Before loadView there is no slider, and the reload is dropped, not remembered.
    if (m_sliderView) {
        m_sliderView->setupWithStartPage(uint64_t(m_startPageIndex));
    }
}
