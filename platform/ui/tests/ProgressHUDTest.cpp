/*
 * Checks how HUDs pile up over a view and how a HUD's mode governs its middle. A HUD is added,
 * looked up and hidden through static calls that take the view, so the view's own subviews are the
 * state these calls share. Looking up and hiding work from the newest HUD down, and hiding leaves
 * the ordinary subviews alone.
 */
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using plat::ui::ProgressHUD;
using plat::ui::ProgressHUDMode;
using plat::ui::Rect;
using plat::ui::View;
using HUDs = std::vector<std::shared_ptr<ProgressHUD>>;

using ProgressHUDTest = UiFixture;

TEST_F(ProgressHUDTest, HUDsOfAViewAreShownOnTopAndHiddenTopFirstOrAllAtOnce) {
    auto view = View::create(Rect(0, 0, 320, 480));
    auto label = View::create();
    view->addSubview(label);

    auto wait = ProgressHUD::showHUDAddedTo(view, true);
    wait->setLabelText("Please Wait...");
    auto saving = ProgressHUD::showHUDAddedTo(view, false);
    saving->setLabelText("Saving...");
    saving->setMode(ProgressHUDMode::Text);

    // The list runs from bottom to top, so the HUD added last comes last and is the one that
    // HUDForView answers.
    EXPECT_EQ(driver.huds(view), (HUDs{wait, saving}));
    EXPECT_EQ(ProgressHUD::HUDForView(view), saving);
    EXPECT_FALSE(saving->isHidden());
    EXPECT_EQ(saving->frame(), view->bounds());
    EXPECT_EQ(saving->mode(), ProgressHUDMode::Text);
    EXPECT_EQ(wait->mode(), ProgressHUDMode::Indeterminate);

    // Takes the top HUD only. The hide is animated, yet the HUD must be out of the view at once,
    // with no clock step between.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(view, true));
    EXPECT_EQ(driver.huds(view), HUDs{wait});
    EXPECT_EQ(saving->superview(), nullptr);

    // This HUD joins `wait`, so the call below hides two.
    ProgressHUD::showHUDAddedTo(view, true);
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(view, true), 2);
    EXPECT_TRUE(driver.huds(view).empty());
    EXPECT_EQ(view->subviews(), std::vector<std::shared_ptr<View>>{label});  // other subviews stay
    EXPECT_FALSE(ProgressHUD::hideHUDForView(view, true));
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(view, true), 0);
}

// The custom view sits in the middle only while the mode is custom; progress stays within 0…1.
TEST_F(ProgressHUDTest, CustomViewAndProgressModes) {
    auto view = View::create(Rect(0, 0, 320, 480));
    auto hud = ProgressHUD::showHUDAddedTo(view, true);
    auto spinner = View::create(Rect(0, 0, 40, 20));
    hud->setCustomView(spinner);
    // The mode is still the default, indeterminate, so the custom view is kept but not added.
    EXPECT_EQ(spinner->superview(), nullptr);
    hud->setMode(ProgressHUDMode::CustomView);
    EXPECT_EQ(spinner->superview(), hud);
    // Centred at its own size: (320 - 40) / 2 = 140 and (480 - 20) / 2 = 230.
    EXPECT_EQ(spinner->frame(), Rect(140, 230, 40, 20));

    hud->setMode(ProgressHUDMode::AnnularDeterminate);
    EXPECT_EQ(spinner->superview(), nullptr);
    for (auto [given, kept] : {std::pair{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}}) {
        hud->setProgress(given);
        EXPECT_EQ(hud->progress(), kept) << given;
    }
}

}  // namespace
