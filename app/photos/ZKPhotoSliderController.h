#pragma once
// A feature screen that holds a photo slider over its whole view, as its storyboard lays it out,
// and starts it on startPageIndex whenever the photos are reloaded.

#include "app/photos/ZKPhotoSliderView.h"
#include "app/shell/ZKBaseViewControllerInTabbarController.h"

#include <cstdint>
#include <memory>

class ZKPhotoSliderController : public ZKBaseViewControllerInTabbarController {
public:
    ~ZKPhotoSliderController() override;
    void init() override;
    void loadView() override;

    const std::shared_ptr<ZKPhotoSliderView>& sliderView() const { return m_sliderView; }
    int64_t startPageIndex() const { return m_startPageIndex; }
    void setStartPageIndex(int64_t page) { m_startPageIndex = page; }

    // Sets the slider up again on the start page.
    void reloadPhotos();

private:
    std::shared_ptr<ZKPhotoSliderView> m_sliderView;
    int64_t m_startPageIndex = 0;
};
