// The readers of the panel, scroll, list and page views, each case read from the JSON file and its
// stored and compressed binary twins: background defaults by class and by form, nine-slice insets,
// list direction and clipping that differ between the forms, the layout type of a scroll view and
// of a page view, and where the children of a page view and of a list view land.

#include "engine/studio/tests/ReaderFileFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::ui::Layout;
using lumo2d::ui::ListView;
using lumo2d::ui::PageView;
using lumo2d::ui::ScrollView;
using lumo2d::ui::Widget;
using lumo2d::ui::testing::wh;
using testing::UiFileForm;

std::vector<std::string> containerNames(const auto& widgets) {
    std::vector<std::string> names;
    for (const auto* widget : widgets) {
        names.push_back(widget->getName());
    }
    return names;
}

class ContainerReaders : public testing::ReaderFileFixture {};

TEST_F(ContainerReaders, ASolidBackgroundWithoutColoursTakesTheDefaultsOfItsClassAndForm) {
    for (const UiFileForm form : kForms) {
        Widget* root = load("containers", form);
        ASSERT_NE(root, nullptr);
        const bool json = form == UiFileForm::Json;
        auto* panel = child<Layout>(root, "solid");
        auto* scroll = child<ScrollView>(root, "scroll-solid");
        ASSERT_TRUE(panel != nullptr && scroll != nullptr);
        EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
        // JSON: the panel's and the scroll view's own colours at 100; binary: black, opacity kept.
        const std::vector<int> black{0, 0, 0};
        EXPECT_EQ(rgb(panel->getBackGroundColor()), json ? std::vector<int>({150, 200, 255}) : black);
        EXPECT_EQ(rgb(scroll->getBackGroundColor()), json ? std::vector<int>({255, 150, 100}) : black);
        EXPECT_EQ(panel->getBackGroundColorOpacity(), json ? 100 : 255);
        // A list view and a page view are panels and scroll views too: their own defaults come first.
        auto* list = child<ListView>(root, "list");
        auto* pages = child<PageView>(root, "pages");
        ASSERT_TRUE(list != nullptr && pages != nullptr);
        EXPECT_EQ(rgb(list->getBackGroundColor()), json ? std::vector<int>({150, 150, 255}) : black);
        EXPECT_EQ(rgb(list->getBackGroundEndColor()), json ? std::vector<int>({150, 150, 255}) : black);
        EXPECT_EQ(rgb(pages->getBackGroundColor()), json ? std::vector<int>({150, 150, 100}) : black);
        EXPECT_EQ(rgb(pages->getBackGroundEndColor()), json ? std::vector<int>({255, 150, 100}) : black);
        EXPECT_EQ(rgb(pages->getBackGroundStartColor()), json ? std::vector<int>({255, 255, 255}) : black);

        // A gradient the file spells out reads the same in every form; 300 keeps its low 8 bits.
        auto* gradient = child<Layout>(root, "gradient");
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(gradient->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
        EXPECT_EQ(rgb(gradient->getBackGroundStartColor()), (std::vector<int>{10, 20, 30}));
        EXPECT_EQ(rgb(gradient->getBackGroundEndColor()), (std::vector<int>{40, 50, 60}));
        EXPECT_EQ(gradient->getBackGroundColorOpacity(), 44);
        EXPECT_EQ(gradient->getBackGroundColorVector().x, 1);
        EXPECT_EQ(gradient->getBackGroundColorVector().y, 0);
    }
}

TEST_F(ContainerReaders, BackgroundInsetsNeedNineSliceAndTheImageTakesTheWidgetTint) {
    for (const UiFileForm form : kForms) {
        Widget* root = load("containers", form);
        ASSERT_NE(root, nullptr);
        const std::string folder = GUIReader::getInstance()->getFilePath();
        auto* plain = child<Layout>(root, "no-nine");
        auto* nine = child<Layout>(root, "nine");
        ASSERT_TRUE(plain != nullptr && nine != nullptr);
        EXPECT_EQ(plain->getBackGroundImageFileName(), folder + "bar.png");
        EXPECT_FALSE(plain->isBackGroundImageScale9Enabled());
        EXPECT_EQ(rect(plain->getBackGroundImageCapInsets()), (std::vector<float>{0, 0, 0, 0}));

        // JSON gives absent inset sides 1, binary 0.
        EXPECT_TRUE(nine->isBackGroundImageScale9Enabled());
        EXPECT_EQ(rect(nine->getBackGroundImageCapInsets()),
                  form == UiFileForm::Json ? std::vector<float>({5, 2, 1, 1}) : std::vector<float>({5, 2, 0, 0}));
        EXPECT_EQ(rgb(nine->getBackGroundImageColor()), (std::vector<int>{10, 20, 30}));
        EXPECT_EQ(nine->getBackGroundImageOpacity(), 40);
        EXPECT_EQ(rgb(nine->getColor()), (std::vector<int>{10, 20, 30}));
        EXPECT_EQ(nine->getOpacity(), 40);
    }
}

TEST_F(ContainerReaders, ListDirectionAndClippingFollowTheForm) {
    for (const UiFileForm form : kForms) {
        Widget* root = load("containers", form);
        ASSERT_NE(root, nullptr);
        const bool json = form == UiFileForm::Json;
        auto* list = child<ListView>(root, "list");
        auto* fraction = child<ListView>(root, "list-fraction");
        auto* scroll = child<ScrollView>(root, "scroll");
        auto* pages = child<PageView>(root, "pages");
        ASSERT_TRUE(list != nullptr && fraction != nullptr && scroll != nullptr && pages != nullptr);
        // JSON: the scroll part sets vertical, the list part horizontal; binary keeps the list's own.
        EXPECT_EQ(list->getDirection(), json ? ScrollView::Direction::HORIZONTAL : ScrollView::Direction::VERTICAL);
        EXPECT_EQ(list->getGravity(), json ? ListView::Gravity::TOP : ListView::Gravity::CENTER_VERTICAL);
        EXPECT_EQ(fraction->getDirection(), ScrollView::Direction::VERTICAL);
        // JSON turns off the clipping the views turn on themselves; binary leaves it.
        for (Layout* view : std::vector<Layout*>{list, scroll, pages}) {
            EXPECT_EQ(view->isClippingEnabled(), !json) << view->getName();
        }
        EXPECT_FALSE(child<Layout>(root, "solid")->isClippingEnabled());
    }
}

TEST_F(ContainerReaders, AScrollViewPassesItsLayoutTypeToItsContainerAndAPageViewIgnoresIt) {
    for (const UiFileForm form : kForms) {
        Widget* root = load("containers", form);
        ASSERT_NE(root, nullptr);
        auto* scroll = child<ScrollView>(root, "scroll");
        auto* pages = child<PageView>(root, "pages");
        ASSERT_TRUE(scroll != nullptr && pages != nullptr);
        EXPECT_EQ(scroll->getInnerContainer()->getLayoutType(), Layout::Type::VERTICAL);
        EXPECT_EQ(pages->getLayoutType(), Layout::Type::ABSOLUTE);
        // A missing inner side: 200 in JSON; binary keeps the container's, the view's own height.
        EXPECT_EQ(wh(scroll->getInnerContainerSize()),
                  form == UiFileForm::Json ? std::pair(80.0f, 200.0f) : std::pair(80.0f, 100.0f));
    }
}

TEST_F(ContainerReaders, APageViewsChildrenBecomePagesAndAListViewsItems) {
    for (const UiFileForm form : kForms) {
        Widget* root = load("containers", form);
        ASSERT_NE(root, nullptr);
        auto* pages = child<PageView>(root, "pages");
        auto* list = child<ListView>(root, "list");
        ASSERT_TRUE(pages != nullptr && list != nullptr);
        EXPECT_EQ(containerNames(pages->getPages()), (std::vector<std::string>{"page-1", "page-2"}));
        // A child that is no panel cannot be a page: it stays a plain child of the view.
        EXPECT_NE(pages->getChildByName("not-a-page"), nullptr);
        EXPECT_EQ(containerNames(list->getItems()), (std::vector<std::string>{"item-1", "item-2", "item-3"}));
    }
}

}  // namespace
}  // namespace lumostudio
