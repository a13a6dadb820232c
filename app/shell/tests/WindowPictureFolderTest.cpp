// Pictures of the key window in a folder: one a second of clock at most, none without a change,
// latest.png always the newest, only the newest hundred numbered pictures kept.

#include "app/shell/WindowPictureFolder.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Moves a manual clock and recolours a small window, then reads the picture folder back from disk
// to see which files the watcher left. The numbered names show how many pictures were kept, and
// the centre pixel of latest.png shows which render was written last. The folder path comes from
// the test home, so home has to stay declared before it. Application state is shared, so it is
// reset before the window is made and again after each test.
class WindowPictureFolderTest : public ::testing::Test {
protected:
    ~WindowPictureFolderTest() override { plat::ui::Application::resetForTesting(); }

    std::set<uint64_t> numbered() const {
        std::set<uint64_t> numbers;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (const uint64_t number = WindowPictureFolder::numberOf(entry.path().filename())) {
                numbers.insert(number);
            }
        }
        return numbers;
    }

    uint32_t latestCentre() const {
        // The file must exist by now, as the read result is dereferenced unchecked; a picture that
        // does not decode gives 0 instead.
        auto picture = plat::decodePNG(*plat::files::readFile(folder / "latest.png"));
        return picture ? picture->pixel(picture->width() / 2, picture->height() / 2) : 0;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    std::filesystem::path folder = home.path() / "shots";
    std::shared_ptr<plat::ui::Window> window = [] {
        plat::ui::Application::resetForTesting();
        auto made = plat::ui::Window::create(plat::Rect(0, 0, 40, 30));
        made->setBackgroundColor(plat::Color::redColor());
        return made;
    }();
};

TEST_F(WindowPictureFolderTest, OnePictureASecondAndOnlyAfterAChange) {
    WindowPictureFolder pictures(folder);
    clock.advance(3);
    EXPECT_FALSE(std::filesystem::exists(pictures.latest())) << "no key window yet";

    window->makeKeyAndVisible();
    clock.advance(1);
    EXPECT_EQ(numbered(), std::set<uint64_t>{1});
    EXPECT_EQ(latestCentre(), window->lastRender().pixel(20, 15));
    const uint32_t red = latestCentre();

    clock.advance(5);
    EXPECT_EQ(pictures.picturesWritten(), 1u) << "nothing changed";

    // Many renders within one second give one picture, the last of them.
    window->setBackgroundColor(plat::Color::greenColor());
    clock.advance(0.1);
    window->setBackgroundColor(plat::Color::blueColor());
    clock.advance(0.9);
    EXPECT_EQ(numbered(), (std::set<uint64_t>{1, 2}));
    EXPECT_NE(latestCentre(), red);
    // Being different from red would also hold for the green render, so this match with the last
    // render is what proves blue won.
    EXPECT_EQ(latestCentre(), window->lastRender().pixel(20, 15));
    clock.advance(3);
    EXPECT_EQ(pictures.picturesWritten(), 2u);
}

TEST_F(WindowPictureFolderTest, KeepsTheNewestHundredAndNumbersOnAfterAnEarlierRun) {
    std::filesystem::create_directories(folder);
    plat::files::writeFileAtomically(folder / "000007.png", std::string_view("old"));
    plat::files::writeFileAtomically(folder / "notes.png", std::string_view("kept"));
    window->makeKeyAndVisible();
    WindowPictureFolder pictures(folder);
    for (int i = 0; i < int(WindowPictureFolder::kKept) + 5; ++i) {
        // The colour alternates because a second without a change would give no picture.
        window->setBackgroundColor(i % 2 ? plat::Color::redColor() : plat::Color::greenColor());
        clock.advance(1);
    }
    const auto numbers = numbered();
    ASSERT_EQ(numbers.size(), WindowPictureFolder::kKept);
    // The old file holds 7, so 105 changes write 8 to 112, and the newest hundred of those start
    // at 112 - 100 + 1 = 13.
    EXPECT_EQ(*numbers.begin(), 13u);
    EXPECT_EQ(*numbers.rbegin(), 7u + WindowPictureFolder::kKept + 5);
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.png"));
}

TEST(WindowPictureFolderNames, OnlyNumberedPngsCount) {
    const struct {
        const char* name;
        uint64_t number;
    } cases[] = {{"000012.png", 12}, {"3.png", 3}, {"latest.png", 0}, {"12.jpg", 0}, {"12a.png", 0}, {".png", 0}};
    for (const auto& c : cases) {
        // Zero means "not a numbered picture", which is why numbered() can use the result as its
        // condition.
        EXPECT_EQ(WindowPictureFolder::numberOf(c.name), c.number) << c.name;
    }
}

}  // namespace
