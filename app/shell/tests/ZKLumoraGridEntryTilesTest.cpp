// The main screen's tiles: built from the receiver's capabilities or its mask, in display order,
// per idiom and system version; the Wi-Fi mode mark; insets; touch feedback; the "new" mark; and
// the whole screen on a pad against a golden picture.

#include "app/receivers/ZKScreenDevice.h"
#include "app/shell/tests/GridEntryScriptedFixture.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;
using plat::UserInterfaceIdiom;

// Every capability key, each enabled.
ZKPrototypeDevice::StringDictionary allTileKeys() {
    ZKPrototypeDevice::StringDictionary keys;
    // The keys are in no display order: "dlna" comes fifth here, yet its tile belongs to the
    // footer. The 26 keys make 22 body tiles and 4 footer tiles, so a key added here also needs a
    // title in the expected lists of TilesFollowTheCapabilities.
    for (const auto* key :
         {"photo",        "camera",   "music",  "video",         "dlna",       "lumoair",     "setting",
          "lumomirror",   "document", "web",    "cloud_storage", "tv",         "cloud_video", "map",
          "split_screen", "comment",  "update", "social",        "preference", "aircontrol",  "airdisk",
          "game",         "airsetup", "radio",  "airview",       "help"}) {
        keys[key] = "enable";
    }
    return keys;
}

// SetUp makes the one connection. Each test then passes further records straight to
// validateCollectionViewCellData, which rebuilds the tiles in place without connecting again.
class GridEntryTilesTest : public GridEntryScriptedFixture {
protected:
    // The main screen up and connected to a receiver without capabilities.
    void SetUp() override { connect(genericRecord("127.0.0.1", std::nullopt)); }

    // Member initializers run after the base class is constructed, so home already exists here,
    // and before SetUp, which brings the screen up.
    support::GoldenFonts fonts{home.path()};  // before the screen lays out its first text

    // Keeps the array's order, so comparing the result checks the display order as well as which
    // tiles exist.
    static Texts titles(const ZKLumoraGridEntryViewController::Tiles& tiles) {
        Texts found;
        for (const auto& tile : tiles) {
            found.push_back(tile->name());
        }
        return found;
    }
};

TEST_F(GridEntryTilesTest, TilesFollowTheCapabilities) {
    const Texts padAll = {"Photo",         "Camera", "Music",       "Video",       "Document",     "Web",
                          "Cloud Storage", "Live",   "Cloud Video", "Map",         "Split Screen", "Comment",
                          "Update",        "Social", "Preference",  "Air Control", "Air Disk",     "Game",
                          "Air Setup",     "Radio",  "Air View",    "Help"};
    Texts phoneAll = padAll;
    // Positions 6 and 8 of padAll are "Cloud Storage" and "Cloud Video", which have shorter titles
    // off the pad. Inserting a title ahead of them shifts these indices and the 17 below.
    phoneAll[6] = "CloudS";
    phoneAll[8] = "CloudV";
    Texts noGame = padAll;
    // Position 17 is "Game", which is expected on 7.0 and later but not on 6.1.
    noGame.erase(noGame.begin() + 17);
    const Texts footerAll = {"DLNA", "LumoAir", "Setting", "LumoMirror"};
    struct Case {
        std::string name;
        UserInterfaceIdiom idiom;
        std::string version;
        std::optional<ZKPrototypeDevice::StringDictionary> capabilities;
        std::string mask;
        Texts body;
        Texts footer;
    };
    // A dictionary wins over the mask: the first case has mask 0x0 and still gets its tiles. A
    // disabled key keeps its tile, as DLNA shows, while an absent key has none. Without a
    // dictionary the mask decides: 0x400101 has bits 0, 8 and 22 set and gives three tiles, two in
    // the body and one in the footer.
    const std::vector<Case> cases = {
        {"dictionary",
         UserInterfaceIdiom::pad,
         "9.3",
         {{{"photo", "enable"}, {"dlna", "disable"}}},
         "0x0",
         {"Photo"},
         {"DLNA"}},
        {"mask", UserInterfaceIdiom::pad, "9.3", std::nullopt, "0x400101", {"Photo", "Preference"}, {"Setting"}},
        {"all on 7.0", UserInterfaceIdiom::pad, "7.0", allTileKeys(), "0x0", padAll, footerAll},
        {"all on 10.0", UserInterfaceIdiom::pad, "10.0", allTileKeys(), "0x0", padAll, footerAll},
        {"all on 6.1", UserInterfaceIdiom::pad, "6.1", allTileKeys(), "0x0", noGame, footerAll},
        {"phone", UserInterfaceIdiom::phone, "9.3", allTileKeys(), "0x0", phoneAll, footerAll},
        {"no idiom", UserInterfaceIdiom::unspecified, "9.3", allTileKeys(), "0x0", phoneAll, footerAll},
        {"mask 0", UserInterfaceIdiom::pad, "9.3", std::nullopt, "0x0", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pins must come before the rebuild, which chooses titles and tiles by them. The last
        // case leaves pad and 9.3 pinned for the checks after the loop.
        plat::DeviceInfo::shared().pinIdiom(c.idiom);
        plat::DeviceInfo::shared().pinSystemVersion(c.version);
        screen()->validateCollectionViewCellData(genericRecord("127.0.0.1", c.capabilities, c.mask));
        EXPECT_EQ(titles(screen()->bodyCellAppDataArray()), c.body);
        EXPECT_EQ(titles(screen()->footerCellAppDataArray()), c.footer);
        EXPECT_EQ(screen()->bodyCollectionView()->numberOfItemsInSection(0), long(c.body.size()));
        // Holds for the "mask 0" case too: a receiver that yields no tiles does not by itself open
        // another screen.
        EXPECT_TRUE(presented().empty());
    }

    // The first case again, for its pictures and the greyed tile.
    screen()->validateCollectionViewCellData(
        genericRecord("127.0.0.1", ZKPrototypeDevice::StringDictionary{{"photo", "enable"}, {"dlna", "disable"}}));
    // Both references point into the screen's own arrays, so they must not be used after the
    // rebuild at the end of this test, which empties them.
    const auto& photo = screen()->bodyCellAppDataArray().at(0);
    const auto& dlna = screen()->footerCellAppDataArray().at(0);
    EXPECT_TRUE(isPicture(photo->icon(), "photo"));
    EXPECT_TRUE(photo->isEnable());
    EXPECT_TRUE(isPicture(dlna->icon(), "dlna_gray"));
    EXPECT_FALSE(dlna->isEnable());
    auto& footer = *screen()->footerCollectionView();
    // A disabled tile refuses the highlight as well as the selection, so a touch on it neither
    // lights up nor runs anything.
    EXPECT_FALSE(screen()->collectionViewShouldHighlightItemAtIndexPath(footer, plat::ui::IndexPath::forItem(0, 0)));
    EXPECT_FALSE(screen()->collectionViewShouldSelectItemAtIndexPath(footer, plat::ui::IndexPath::forItem(0, 0)));
    // An index past the end names the first tile again.
    EXPECT_FALSE(screen()->collectionViewShouldSelectItemAtIndexPath(footer, plat::ui::IndexPath::forItem(1, 0)));
    // The body holds one tile, so item 3 names Photo, and the answer is true because Photo is
    // enabled.
    EXPECT_TRUE(screen()->collectionViewShouldSelectItemAtIndexPath(*screen()->bodyCollectionView(),
                                                                    plat::ui::IndexPath::forItem(3, 0)));

    // With no tiles an index names nothing.
    screen()->validateCollectionViewCellData(genericRecord("127.0.0.1", std::nullopt));
    EXPECT_FALSE(screen()->collectionViewShouldHighlightItemAtIndexPath(footer, plat::ui::IndexPath::forItem(0, 0)));
    // Nothing is expected of this call except that it returns: with an empty array there is no
    // first tile to fall back on.
    screen()->collectionViewDidSelectItemAtIndexPath(footer, plat::ui::IndexPath::forItem(0, 0));
}

TEST_F(GridEntryTilesTest, WifiModeMarkByReceiver) {
    struct Case {
        std::shared_ptr<ZKPrototypeDevice> record;  // records only: never contacted
        std::optional<std::string> picture;         // none: hidden
    };
    // The first two records differ only in their address, so the address alone picks the picture.
    // The hidden case comes last, when the mark is already showing, so the rebuild has to hide it
    // again.
    const std::vector<Case> cases = {
        {genericRecord("192.168.111.1", std::nullopt), "wifi_direct_mode"},
        {genericRecord("127.0.0.1", std::nullopt), "wifi_client_mode"},
        {ZKScreenDevice::create(nullptr), std::nullopt},
    };
    for (const auto& c : cases) {
        screen()->validateCollectionViewCellData(c.record);
        const auto& mark = screen()->wifiModeImageView();
        EXPECT_EQ(mark->isHidden(), !c.picture) << c.picture.value_or("hidden");
        if (c.picture) {
            // Stops the test before the next line dereferences a missing image.
            ASSERT_TRUE(mark->image());
            EXPECT_TRUE(isPicture(*mark->image(), *c.picture)) << *c.picture;
        }
    }
}

TEST_F(GridEntryTilesTest, FooterRowIsCentredWhenItFits) {
    auto& footer = *screen()->footerCollectionView();
    auto& body = *screen()->bodyCollectionView();
    auto& layout = *footer.collectionViewLayout();
    // Fixed sizes, so that the expected insets can be worked out by hand from the footer's width
    // of 320.
    layout.itemSize = {80, 100};
    layout.minimumLineSpacing = 10;
    footer.setFrame(plat::ui::Rect(0, 0, 320, 110));
    struct Case {
        ZKPrototypeDevice::StringDictionary capabilities;
        double side;
    };
    // Two tiles take 2 * 80 + 10 = 170, and half of the remaining 150 is 75 on each side. Four
    // take 4 * 80 + 3 * 10 = 350, more than 320, so the inset falls back to 6.
    const std::vector<Case> cases = {
        {{{"dlna", "enable"}, {"setting", "enable"}}, 75},
        {{{"dlna", "enable"}, {"setting", "enable"}, {"lumoair", "enable"}, {"lumomirror", "enable"}}, 6},
    };
    for (const auto& c : cases) {
        screen()->validateCollectionViewCellData(genericRecord("127.0.0.1", c.capabilities));
        EXPECT_EQ(screen()->collectionViewLayoutInsetForSectionAtIndex(footer, layout, 0),
                  (plat::EdgeInsets{0, c.side, 0, c.side}));
        // All the capabilities above are footer tiles, so the body is empty in both cases and
        // keeps the fixed 6 instead of being centred.
        EXPECT_EQ(screen()->collectionViewLayoutInsetForSectionAtIndex(body, *body.collectionViewLayout(), 0),
                  (plat::EdgeInsets{0, 6, 0, 6}));
    }
}

TEST_F(GridEntryTilesTest, TapRunsTheTileOnceAndClearsItsFeedback) {
    screen()->validateCollectionViewCellData(
        genericRecord("127.0.0.1", ZKPrototypeDevice::StringDictionary{{"photo", "enable"}, {"dlna", "disable"}}));
    int photoRuns = 0;
    int dlnaRuns = 0;
    // The counters replace the tiles' own actions. They have to be set after the rebuild, which
    // makes new tiles.
    screen()->bodyCellAppDataArray().at(0)->setBlock([&] { ++photoRuns; });
    screen()->footerCellAppDataArray().at(0)->setBlock([&] { ++dlnaRuns; });
    const auto path = plat::ui::IndexPath::forItem(0, 0);
    auto& body = screen()->bodyCollectionView();
    // Lays the cells out first, so that there is a cell to look up. The same cell and overlay are
    // then watched before and after the timeout.
    body->layoutIfNeeded();
    auto cell = body->cellForItemAtIndexPath(path);
    ASSERT_TRUE(cell);
    const auto overlay = cell->viewWithTag(ZKLumoraGridEntryViewController::kCellPressedTag);
    ASSERT_TRUE(overlay);

    driver.tapItem(body, path);
    EXPECT_EQ(photoRuns, 1);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_FALSE(overlay->isHidden());
    // The action has already run at the tap; only the feedback waits. It still shows at 0.09 s and
    // is gone at 0.09 + 0.01 = 0.1 s.
    clock.advance(0.09);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_FALSE(overlay->isHidden());
    clock.advance(0.01);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_TRUE(overlay->isHidden());

    screen()->footerCollectionView()->layoutIfNeeded();
    driver.tapItem(screen()->footerCollectionView(), path);
    // Twice the feedback time, so a delayed run would be counted too. The path is the one used for
    // Photo, and photoRuns staying at 1 shows that a footer tap does not reach the body's tile.
    clock.advance(0.2);
    EXPECT_EQ(dlnaRuns, 0);
    EXPECT_EQ(photoRuns, 1);
}

TEST_F(GridEntryTilesTest, NewMarkGoesOnTheNamedBodyTileOnly) {
    screen()->validateCollectionViewCellData(
        genericRecord("127.0.0.1", ZKPrototypeDevice::StringDictionary{{"comment", "enable"}, {"update", "enable"}}));
    // The tile is found by its title, and its picture becomes the tile's picture name with "_new"
    // added. Update is the second tile here, so marking the first one regardless would fail.
    screen()->updateIconWithNewTagForGridCell("Update");
    EXPECT_TRUE(isPicture(screen()->bodyCellAppDataArray().at(0)->icon(), "comment"));
    EXPECT_TRUE(isPicture(screen()->bodyCellAppDataArray().at(1)->icon(), "update_new"));

    screen()->validateCollectionViewCellData(
        genericRecord("127.0.0.1", ZKPrototypeDevice::StringDictionary{{"photo", "enable"}}));
    // No Update tile exists now, so the call must change nothing, and Photo in first place must
    // not get the mark instead.
    screen()->updateIconWithNewTagForGridCell("Update");
    screen()->updateIconWithNewTagForGridCell("Photo");  // no "photo_new" picture
    EXPECT_TRUE(isPicture(screen()->bodyCellAppDataArray().at(0)->icon(), "photo"));
}

TEST_F(GridEntryTilesTest, PadScreenWithEveryTile) {
    // This address also brings up the "wifi_direct_mode" mark, so the golden picture includes it.
    // The test pins no idiom or version itself and relies on what the fixture sets up.
    screen()->validateCollectionViewCellData(genericRecord("192.168.111.1", allTileKeys()));
    clock.advance(0.5);
    support::expectGoldenImage(plat::ui::Application::shared().keyWindow()->snapshot(1), "main-screen-pad");
}

}  // namespace
