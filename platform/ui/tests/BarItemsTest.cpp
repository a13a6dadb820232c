// What bars show of their items: a glyph or a title for every system item, image items in the
// bar's tint, titles at their full width, the title view between the items; and what a layer's new
// contents do to the window's picture.

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControlPainters.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ui::BarButtonItem;
using plat::ui::BarButtonSystemItem;
using plat::ui::NavigationController;
using plat::ui::Rect;

class BarItemsTest : public ScreenFixture {
protected:
    // A navigation controller on screen whose top shows `configure`'s items.
    std::shared_ptr<NavigationController> showBars(const std::function<void(plat::ui::ViewController&)>& configure) {
        auto top = controller("top");
        configure(*top);
        auto navigation = NavigationController::create(top);
        showRoot(navigation);
        navigation->setToolbarHidden(false);
        clock.advance(1);
        return navigation;
    }
    // The window's last picture at a point.
    uint32_t shownAt(double x, double y) {
        clock.advance(1);
        const plat::Image& picture = window->lastRender();
        return picture.pixel(int(x * picture.scale()), int(y * picture.scale()));
    }
    // The window's last picture: its pixels inside `rect` (of `view`) that differ from the first
    // one there by more than a few steps per channel.
    int drawnPixels(const plat::ui::View& view, const Rect& rect) {
        clock.advance(1);
        const plat::Image& picture = window->lastRender();
        const double s = picture.scale();
        const Rect area = view.convertRectToView(rect, nullptr);
        const uint32_t background = picture.pixel(int(area.x() * s) + 1, int(area.y() * s) + 1);
        int drawn = 0;
        for (int y = int(area.y() * s); y < int(area.maxY() * s); ++y) {
            for (int x = int(area.x() * s); x < int(area.maxX() * s); ++x) {
                const uint32_t p = picture.pixel(x, y);
                for (int shift : {0, 8, 16}) {
                    if (std::abs(int((p >> shift) & 0xFF) - int((background >> shift) & 0xFF)) > 40) {
                        ++drawn;
                        break;
                    }
                }
            }
        }
        return drawn;
    }
};

TEST_F(BarItemsTest, EverySystemItemShowsAGlyphOrItsTitle) {
    const BarButtonSystemItem items[] = {
        BarButtonSystemItem::Done,        BarButtonSystemItem::Cancel, BarButtonSystemItem::Edit,
        BarButtonSystemItem::Save,        BarButtonSystemItem::Add,    BarButtonSystemItem::Compose,
        BarButtonSystemItem::Reply,       BarButtonSystemItem::Action, BarButtonSystemItem::Organize,
        BarButtonSystemItem::Bookmarks,   BarButtonSystemItem::Search, BarButtonSystemItem::Refresh,
        BarButtonSystemItem::Stop,        BarButtonSystemItem::Camera, BarButtonSystemItem::Trash,
        BarButtonSystemItem::Play,        BarButtonSystemItem::Pause,  BarButtonSystemItem::Rewind,
        BarButtonSystemItem::FastForward, BarButtonSystemItem::Undo,   BarButtonSystemItem::Redo,
        BarButtonSystemItem::PageCurl};
    auto right = BarButtonItem::withSystemItem(BarButtonSystemItem::Camera);
    auto navigation =
        showBars([&](plat::ui::ViewController& top) { top.navigationItem().setRightBarButtonItem(right); });
    // A few at a time, so that they all fit on the toolbar.
    for (size_t first = 0; first < std::size(items); first += 6) {
        std::vector<std::shared_ptr<BarButtonItem>> shown;
        for (size_t i = first; i < std::min(std::size(items), first + 6); ++i) {
            shown.push_back(BarButtonItem::withSystemItem(items[i]));
        }
        navigation->topViewController()->setToolbarItems(shown);
        clock.advance(1);
        const auto& toolbar = *navigation->toolbar();
        for (const auto& item : shown) {
            EXPECT_GT(drawnPixels(toolbar, toolbar.rectForItem(item)), 20)
                << "system item " << static_cast<int>(item->systemItem());
        }
    }
    const auto& bar = *navigation->navigationBar();
    EXPECT_GT(drawnPixels(bar, bar.rectForItem(right)), 20) << "the camera on the navigation bar";
}

// The last item of a toolbar, a picture wider than the narrow width its item was given, shows
// whole: the bar keeps a margin at its ends.
TEST_F(BarItemsTest, AToolbarsLastPictureIsNotCutByTheBarsEnd) {
    auto white = std::make_shared<plat::Image>(36, 36);
    std::fill(white->mutablePixels(), white->mutablePixels() + 36 * 36, 0xFFFFFFFFU);
    auto report = BarButtonItem::withImage(white, plat::ui::BarButtonItemStyle::Plain, {});
    report->setWidth(18);
    auto navigation = showBars([&](plat::ui::ViewController& top) {
        top.setToolbarItems({BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace), report});
    });
    const auto& toolbar = *navigation->toolbar();
    const Rect item = toolbar.rectForItem(report);
    // The picture with two points of the bar before it, whose first pixel is the background.
    const Rect area(item.midX() - 20, item.midY() - 18, 38, 36);
    ASSERT_LE(area.maxX(), toolbar.bounds().maxX());
    const int drawn = drawnPixels(toolbar, area);
    const int side = int(36 * window->lastRender().scale());
    EXPECT_EQ(drawn, side * side);
}

// A white picture on the light bar is drawn in the tint, as a template; disabled later, it dims.
TEST_F(BarItemsTest, ImageItemsTakeTheBarsTintAndShowTheirChanges) {
    auto white = std::make_shared<plat::Image>(20, 20);
    std::fill(white->mutablePixels(), white->mutablePixels() + 400, 0xFFFFFFFFU);
    auto item = BarButtonItem::withImage(white, plat::ui::BarButtonItemStyle::Plain, {});
    auto navigation =
        showBars([&](plat::ui::ViewController& top) { top.navigationItem().setRightBarButtonItem(item); });
    const auto& bar = *navigation->navigationBar();
    const Rect rect = bar.convertRectToView(bar.rectForItem(item), nullptr);
    EXPECT_EQ(shownAt(rect.midX(), rect.midY()) & 0xFFFFFF, 0x007AFFU);
    item->setEnabled(false);
    EXPECT_NE(shownAt(rect.midX(), rect.midY()) & 0xFFFFFF, 0x007AFFU);
}

// "Lumora" is not cut; a title view set after the bar shows the item stands between the items.
TEST_F(BarItemsTest, TitlesKeepTheirWidthAndTheTitleViewFitsBetweenTheItems) {
    auto left = BarButtonItem::withTitle("Lumora", plat::ui::BarButtonItemStyle::Plain, {});
    auto right = BarButtonItem::withSystemItem(BarButtonSystemItem::Done);
    auto navigation = showBars([&](plat::ui::ViewController& shown) {
        shown.navigationItem().setLeftBarButtonItem(left);
        shown.navigationItem().setRightBarButtonItem(right);
    });
    const auto& bar = navigation->navigationBar();
    const double titleWidth = plat::GraphicsContext::sizeOfText("Lumora", plat::Font::systemFontOfSize(17)).width;
    EXPECT_GE(bar->rectForItem(left).width(), titleWidth);
    EXPECT_GE(bar->rectForItem(right).width(),
              plat::GraphicsContext::sizeOfText("Done", plat::Font::boldSystemFontOfSize(17)).width);

    auto field = plat::ui::TextField::create(Rect(0, 0, 1024, 31));
    navigation->topViewController()->navigationItem().setTitleView(field);
    clock.advance(1);
    ASSERT_EQ(field->superview(), bar);
    EXPECT_GE(field->frame().x(), bar->rectForItem(left).maxX());
    EXPECT_LE(field->frame().maxX(), bar->rectForItem(right).x());
    EXPECT_GT(field->frame().width(), 500);
    EXPECT_EQ(field->frame().height(), 31);

    navigation->topViewController()->navigationItem().setTitleView(nullptr);
    clock.advance(1);
    EXPECT_FALSE(field->superview());
}

// New contents of a free layer (a camera preview, a page's live picture) reach the window's
// picture without anything else changing.
TEST_F(BarItemsTest, NewLayerContentsAreShownByTheWindow) {
    auto root = controller("root");
    showRoot(root);
    auto layer = plat::ui::Layer::create();
    layer->setFrame(Rect(100, 100, 50, 50));
    root->view()->layer()->addSublayer(layer);
    clock.advance(1);
    auto red = std::make_shared<plat::Image>(10, 10);
    std::fill(red->mutablePixels(), red->mutablePixels() + 100, 0xFFFF0000U);
    layer->setContents(red);
    EXPECT_EQ(shownAt(125, 125), 0xFFFF0000U);
}

}  // namespace
