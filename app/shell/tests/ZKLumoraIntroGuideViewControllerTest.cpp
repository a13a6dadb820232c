// The first-run guide: where the page dot goes while scrolling, the pictures per device kind, the
// start button on the last page only, what the button records, and text that can be read.

#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "app/shell/tests/ReceiverScreensFixture.h"
#include "platform/ui/CollectionViewCell.h"
#include "tests/support/app/ContrastCheck.h"

#include <algorithm>

namespace {

// Presents the guide through the shared screens fixture, or builds it directly for the picture
// check, then moves its collection view and compares the pager, cells, stored defaults and
// rendered text with what each page should give. Pages are reached by content offset or by index
// path, and the fixture's clock is advanced where a result needs time to appear. Each test writes
// out the count of four pages, so adding a page means changing the loops and the expected lists
// together.
class IntroGuideScreenTest : public ReceiverScreensFixture {
protected:
    std::shared_ptr<ZKLumoraIntroGuideViewController> open() {
        return std::dynamic_pointer_cast<ZKLumoraIntroGuideViewController>(
            present(ZKLumoraIntroGuideViewController::kStoryboardName));
    }
};

TEST_F(IntroGuideScreenTest, PageDotFollowsTheMiddleOfThePage) {
    auto guide = open();
    auto collection = guide->collectionView();
    const double w = collection->frame().width();
    EXPECT_FALSE(guide->pager()->isEnabled());
    EXPECT_EQ(guide->pager()->numberOfPages(), 4);
    // The dot changes at half a page: with w = 320, offset 159 stays on page 0 while 160 and 161
    // give page 1. Offset -320, a pull past the left edge, must give 0 and not -1.
    const struct {
        double offset;
        long page;
    } cases[] = {{0, 0}, {w / 2 - 1, 0}, {w / 2, 1}, {w / 2 + 1, 1}, {3 * w, 3}, {-w, 0}};
    for (const auto& c : cases) {
        collection->setContentOffset({c.offset, 0});
        EXPECT_EQ(guide->pager()->currentPage(), c.page) << "offset " << c.offset;
    }
}

TEST_F(IntroGuideScreenTest, PicturesByDeviceKind) {
    const struct {
        plat::UserInterfaceIdiom idiom;
        std::string last;
    } cases[] = {{plat::UserInterfaceIdiom::pad, "pad_guide_03_2"},
                 {plat::UserInterfaceIdiom::phone, "phone_guide_03"},
                 {plat::UserInterfaceIdiom::unspecified, "phone_guide_03"}};
    for (const auto& c : cases) {
        // Pinned before the controller is created, with a new controller for each idiom, so no
        // picture names carry over from the previous case. An unspecified idiom gets the phone
        // pictures.
        plat::DeviceInfo::shared().pinIdiom(c.idiom);
        auto guide = plat::ui::create<ZKLumoraIntroGuideViewController>();
        ASSERT_EQ(guide->imageNames().size(), 4U);
        EXPECT_EQ(guide->imageNames().back(), c.last);
        for (const auto& record : guide->rowObjects()) {
            EXPECT_TRUE(record.icon()) << record.name();
        }
    }
}

TEST_F(IntroGuideScreenTest, OnlyTheLastPageStartsAndRecordsTheGuideAsSeen) {
    // Cleared first, so that the true read after the tap must have been written during this test.
    plat::UserDefaults::standard().setBool(false, kZKGettingStartInstalled);
    auto guide = open();
    auto collection = guide->collectionView();
    std::vector<bool> shown;
    std::shared_ptr<plat::ui::View> start;
    for (long item = 0; item < 4; ++item) {
        collection->scrollToItemAtIndexPath({0, item}, false);
        auto cell = collection->cellForItemAtIndexPath({0, item});
        ASSERT_TRUE(cell);
        // Every page's cell carries the tagged button, hidden or not. After the loop `start` holds
        // the last page's button, which is the one tapped below.
        start = cell->viewWithTag(ZKLumoraIntroGuideViewController::kStartButtonTag);
        shown.push_back(!start->isHidden());
        EXPECT_EQ(cell->frame().size, guide->view()->bounds().size);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(guide->pager()->currentPage(), 3);

    driver.tap(start);
    clock.advance(1);
    EXPECT_TRUE(plat::UserDefaults::standard().boolForKey(kZKGettingStartInstalled));
    EXPECT_EQ(driver.presentedStack().size(), 1U);
}

// Each page's text stands out on the guide's black, the first page's too (filled in before its
// cell was first laid out).
TEST_F(IntroGuideScreenTest, EveryPageCanBeRead) {
    auto guide = open();
    for (long item = 0; item < 4; ++item) {
        guide->collectionView()->scrollToItemAtIndexPath({0, item}, false);
        clock.advance(1);
        const auto findings = support::measureContrast(*guide->view(), window->lastRender());
        const std::string text = "label '" + guide->rowObjects().at(size_t(item)).name() + "'";
        // The label must be among the findings before readability counts: with nothing measured,
        // nothing would be reported as unreadable either.
        EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [&](const auto& f) { return f.what == text; }))
            << "page " << item << " shows no " << text;
        EXPECT_EQ(support::unreadable(findings), "") << "page " << item;
    }
}

}  // namespace
