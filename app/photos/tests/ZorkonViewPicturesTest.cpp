// Pictures of what a scroll view shows, and the tab bar moved out of the way.

#include "app/photos/ZorkonTabBarController.h"
#include "app/photos/ZorkonViewPictures.h"
#include "app/photos/tests/PhotoTestImages.h"
#include "app/photos/tests/PhotoUiFixture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

#include <gtest/gtest.h>

namespace {

using namespace photos_test;
using namespace plat::ui;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ZorkonViewPictures : public PhotoUiFixture {};

TEST_F(ZorkonViewPictures, APagingScrollViewShowsItsCurrentPage) {
    auto scroll = ScrollView::create(Rect(0, 0, 320, 480));
    scroll->setPagingEnabled(true);
    scroll->setContentSize({960, 480});
    const plat::Color colors[] = {plat::Color::redColor(), plat::Color::greenColor(), plat::Color::blueColor()};
    // The pages lie side by side at x = 0, 320 and 640, so an offset of 320 shows the green one
    // alone.
    for (int i = 0; i < 3; ++i) {
        auto page = View::create(Rect(320 * i, 0, 320, 480));
        page->setBackgroundColor(colors[i]);
        scroll->addSubview(page);
    }
    scroll->setContentOffset({320, 0});
    const plat::Image picture = Zorkon::screenshotWithScale(*scroll, 1.0);
    ASSERT_EQ(picture.width(), 320);
    ASSERT_EQ(picture.height(), 480);
    // Two opposite corners and the centre: a picture shifted sideways by a single pixel would show
    // red or blue at one of the corners.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{160, 240}, std::pair{319, 479}}) {
        EXPECT_EQ(picture.pixel(x, y), kGreen) << x << "," << y;
    }
}

// The offset is taken to whole points toward zero before the picture moves: a 10-point square at
// (150, 20) seen from (150.7, 20.2) reaches to 10 points, not 9.3; scale 2 doubles the pixels.
TEST_F(ZorkonViewPictures, TheOffsetMovesThePictureByWholePoints) {
    auto scroll = ScrollView::create(Rect(0, 0, 100, 50));
    scroll->setContentSize({1000, 1000});
    auto content = View::create(Rect(0, 0, 1000, 1000));
    content->setBackgroundColor(plat::Color::whiteColor());
    auto square = View::create(Rect(150, 20, 10, 10));
    square->setBackgroundColor(plat::Color::blueColor());
    content->addSubview(square);
    scroll->addSubview(content);
    scroll->setContentOffset({150.7, 20.2});

    const plat::Image picture = Zorkon::screenshotWithScale(*scroll, 2.0);
    ASSERT_EQ(picture.width(), 200);
    ASSERT_EQ(picture.height(), 100);
    // With the offset cut to (150, 20) the square starts at the picture's origin and its 10 points
    // cover pixels 0 to 19. Had the 0.7 been kept, it would end at pixel 18.6 across and pixel 19
    // would not be blue.
    EXPECT_EQ(picture.pixel(8, 8), kBlue);
    EXPECT_EQ(picture.pixel(19, 19), kBlue);
    EXPECT_EQ(picture.pixel(20, 20), kWhite);
}

TEST_F(ZorkonViewPictures, TabBarMovesAndContentGrowsByTheBarHeightEachCall) {
    auto tabs = TabBarController::create();
    tabs->view();
    tabs->setViewControllers({ViewController::create(), ViewController::create()});
    const Rect bar = tabs->tabBar()->frame();
    const Rect content = tabs->contentView()->frame();
    const double h = bar.height();
    // With a height of zero the comparisons below would hold even if nothing moved.
    ASSERT_GT(h, 0);

    // Two hides in a row add up to 2h, since each call moves the bar from where it is now. One
    // show then takes back a single h, so the bar is still h below its first place.
    Zorkon::hideTabBar(*tabs);
    Zorkon::hideTabBar(*tabs);
    EXPECT_EQ(tabs->tabBar()->frame(), bar.offsetBy(0, 2 * h));
    EXPECT_EQ(tabs->contentView()->frame(), content) << "only the bar moves";
    Zorkon::showTabBar(*tabs);
    EXPECT_EQ(tabs->tabBar()->frame(), bar.offsetBy(0, h));

    Zorkon::expandTransitionView(*tabs);
    EXPECT_EQ(tabs->contentView()->frame(), Rect(content.origin, {content.width(), content.height() + h}));
    // One expand and two shrinks leave the content h shorter than at the start: +h - h - h. Origin
    // and width stay as they were.
    Zorkon::shrinkTransitionView(*tabs);
    Zorkon::shrinkTransitionView(*tabs);
    EXPECT_EQ(tabs->contentView()->frame(), Rect(content.origin, {content.width(), content.height() - h}));
    EXPECT_EQ(tabs->tabBar()->frame(), bar.offsetBy(0, h)) << "the bar keeps its place";
}

}  // namespace
