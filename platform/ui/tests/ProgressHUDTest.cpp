#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>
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

    EXPECT_EQ(driver.huds(view), (HUDs{wait, saving}));
    EXPECT_EQ(ProgressHUD::HUDForView(view), saving);
    EXPECT_FALSE(saving->isHidden());
    EXPECT_EQ(saving->frame(), view->bounds());
    EXPECT_EQ(saving->mode(), ProgressHUDMode::Text);
    EXPECT_EQ(wait->mode(), ProgressHUDMode::Indeterminate);

    EXPECT_TRUE(ProgressHUD::hideHUDForView(view, true));
    EXPECT_EQ(driver.huds(view), HUDs{wait});
    EXPECT_EQ(saving->superview(), nullptr);

    ProgressHUD::showHUDAddedTo(view, true);
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(view, true), 2);
    EXPECT_TRUE(driver.huds(view).empty());
    EXPECT_EQ(view->subviews(), std::vector<std::shared_ptr<View>>{label});  // other subviews stay
    EXPECT_FALSE(ProgressHUD::hideHUDForView(view, true));
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(view, true), 0);
}

}  // namespace
