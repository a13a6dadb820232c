/*
 * Checks local date text, the app's folder URLs and image lookup with a suffix. Each test makes a
 * TestHome first, and the date and image tests then set up the clock, time zone or bundle files
 * that the helpers read. Expected values are fixed texts, the platform's own paths, or image
 * widths that show which file was picked.
 */
#include "app/receivers/DateText.h"
#include "app/receivers/ImageLookup.h"
#include "app/receivers/UserDocPath.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Midday in winter and summer in Berlin, one and two hours ahead of UTC.
constexpr double kJanuary5At1430Utc = 1767623400;
// Both instants read 15:30 in Berlin, so a fixed offset would get one of them wrong.
constexpr double kJuly5At1330Utc = 1783258200;

void addImage(const TestBundle& bundle, const std::string& name, int width, int height) {
    const auto png = plat::encodePNG(plat::Image(width, height));
    // A failed assertion leaves only this helper; the calling test goes on without the file.
    ASSERT_TRUE(png);
    bundle.addFile(name, *png);
}

}  // namespace

TEST(DateStrings, LocalTimeInTheDeviceZone) {
    TestHome home;
    plat::DeviceInfo::shared().pinTimeZoneName("Europe/Berlin");
    plat::testing::ManualClock clock(kJanuary5At1430Utc);

    EXPECT_EQ(DateText::getLocalDateTimeString(), "2026-01-05 15:30:00");
    // 59.9 seconds later the text still says second 59: the fraction is dropped, not rounded up to
    // 15:31:00.
    clock.advance(59.9);
    EXPECT_EQ(DateText::getLocalDateTimeString(), "2026-01-05 15:30:59");
    EXPECT_EQ(DateText::getTimeString(plat::Date::fromTimeIntervalSince1970(kJuly5At1330Utc)), "2026-07-05 15:30:00");
}

TEST(UserDocPath, FolderURLsLieInTheAppHome) {
    TestHome home;
    const auto documents = UserDocPath::applicationDocumentsDirectory();
    const auto support = UserDocPath::applicationSupportDirectory();
    EXPECT_TRUE(documents.isFileURL());
    EXPECT_EQ(std::filesystem::path(documents.path()), plat::paths::documents());
    EXPECT_EQ(std::filesystem::path(support.path()), plat::paths::applicationSupport());
    // The folder must already exist when the call returns, not just be named.
    EXPECT_TRUE(std::filesystem::is_directory(support.path()));
}

TEST(ImageUtility, SuffixedImageElseThePlainOne) {
    TestHome home;
    TestBundle bundle(home.path() / "bundle");
    addImage(bundle, "background.png", 1, 1);
    addImage(bundle, "background-568h.png", 2, 3);
    addImage(bundle, "logo.jpg.png", 4, 4);
    bundle.addFile("broken.png", "not a picture");
    addImage(bundle, "broken-wide.png", 5, 5);

    // Width 2 means the suffixed file and 1 the plain one it falls back to. "broken.png" exists
    // but does not decode, so it counts as no image, while its "-wide" variant is still found. The
    // last name leads out of the bundle and back to a real file, yet gives nothing.
    const struct {
        std::string name, suffix;
        int width;  // 0: no image
    } cases[] = {
        {"background", "-568h", 2}, {"background", "@3x", 1}, {"background", "", 1},
        {"background.png", "", 1},  {"missing", "", 0},       {"missing", "-568h", 0},
        {"broken", "", 0},          {"broken", "-wide", 5},   {"../bundle/background", "", 0},
    };
    for (const auto& c : cases) {
        const auto image = ImageLookup::imageNamed(c.name, c.suffix);
        EXPECT_EQ(image ? image->width() : 0, c.width) << c.name << c.suffix;
    }
}
