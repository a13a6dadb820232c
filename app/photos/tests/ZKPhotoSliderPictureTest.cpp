// What the photo slider sends: the visible page as the user sees it, against golden pictures.

#include "app/photos/ZKPhotoSliderView.h"
#include "app/photos/tests/PhotoTestImages.h"
#include "app/photos/tests/PhotoUiFixture.h"
#include "platform/ui/Window.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

namespace {

using namespace photos_test;
using namespace plat::ui;

// A 1600 x 1000 photo: four upright bands with a yellow stripe across the middle.
std::shared_ptr<const plat::Image> testPhoto() {
    plat::Image image = bands({400, 400, 400, 400}, {kRed, kGreen, kBlue, kWhite}, 1000);
    uint32_t* pixels = image.mutablePixels();
    for (int y = 450; y < 550; ++y) {
        for (int x = 200; x < 1400; ++x) {
            pixels[size_t(y) * 1600 + size_t(x)] = 0xFFFFFF00;
        }
    }
    return std::make_shared<plat::Image>(image);
}

class Photos : public ZKSliderViewDataSource {
public:
    std::shared_ptr<const plat::Image> imageForPage(uint64_t) override { return testPhoto(); }
    bool respondsToImageForPage() const override { return true; }
    uint64_t imageNumer() override { return 3; }
    bool respondsToImageNumer() const override { return true; }
};

TEST(ZKPhotoSliderPicture, TheVisiblePageAtFitAndZoomed) {
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    auto window = Window::create(Rect(0, 0, 1024, 768));
    window->makeKeyAndVisible();
    auto slider = ZKPhotoSliderView::create(Rect(0, 0, 1024, 768));
    slider->setBackgroundColor(plat::Color::blackColor());
    window->addSubview(slider);
    auto photos = std::make_shared<Photos>();
    slider->setDataSource(photos);
    slider->setupWithStartPage(1);
    driver.wait(0);

    // Fit: 0.64, the photo 1024 x 640 with 64 points of black above and below.
    const plat::Image fit = slider->screenshotWithScale(1.0);
    ASSERT_EQ(fit.width(), 1024);
    ASSERT_EQ(fit.height(), 768);
    EXPECT_EQ(fit.pixel(512, 30), kBlack);
    EXPECT_EQ(fit.pixel(100, 100), kRed);
    EXPECT_EQ(fit.pixel(900, 700), kWhite);
    EXPECT_EQ(fit.pixel(512, 740), kBlack);
    support::expectGoldenImage(fit, "photo_slider_fit");

    // Zoomed to 1.5 about the centre: only the middle of the photo, no black.
    slider->pageView(1)->scrollView()->setZoomScale(1.5);
    driver.wait(0);
    const plat::Image zoomed = slider->screenshotWithScale(1.0);
    EXPECT_EQ(zoomed.pixel(0, 0), kGreen);
    EXPECT_EQ(zoomed.pixel(512, 384), 0xFFFFFF00u);
    EXPECT_EQ(zoomed.pixel(1023, 767), kBlue);
    support::expectGoldenImage(zoomed, "photo_slider_zoomed");
}

}  // namespace
