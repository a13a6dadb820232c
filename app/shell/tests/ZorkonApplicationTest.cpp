// The app-wide helpers that need the app: its delegate, the image picker and saving into Documents.

#include "app/shell/ZorkonApplication.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/Paths.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Adds nothing to ShellAppFixture and only gives the suite its name.
class ZorkonApplication : public ShellAppFixture {};

// Asked before launch() the helper must answer empty, and afterwards the very object the fixture
// launched.
TEST_F(ZorkonApplication, AppDelegateIsTheLaunchedOne) {
    EXPECT_FALSE(Zorkon::appDelegate());
    ASSERT_TRUE(launch());
    EXPECT_EQ(Zorkon::appDelegate(), delegate);
}

// The empty override only makes the class concrete; the test needs an object whose identity it can
// compare.
class PickerDelegate : public plat::ui::ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController&,
                                                            const plat::ui::PickedMedia&) override {}
};

TEST_F(ZorkonApplication, ThePickerOffersStillPicturesUneditedAndIsNotShown) {
    ASSERT_TRUE(launch());
    auto pickerDelegate = std::make_shared<PickerDelegate>();
    auto picker = Zorkon::imagePickerWithDelegate(plat::ui::Application::shared(), pickerDelegate);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), plat::ui::ImagePickerControllerSourceType::PhotoLibrary);
    EXPECT_EQ(picker->mediaTypes(), std::vector<std::string>{plat::ui::kUTTypeImage});
    EXPECT_FALSE(picker->allowsEditing());
    EXPECT_EQ(picker->delegate(), pickerDelegate);
    // Time passes first, so a picker presented with a delay would be found in the stack too.
    clock.advance(1);
    for (const auto& shown : driver.presentedStack()) {
        EXPECT_NE(shown, picker);
    }
}

// The saved file is byte for byte what was given (checked with cmp); names that leave Documents
// write nothing.
TEST_F(ZorkonApplication, SavesIntoDocumentsOnly) {
    auto& app = plat::ui::Application::shared();
    plat::Data bytes;
    // The cast keeps the low byte, so i = 37 gives 259 and is stored as 3. As 7 is odd, each run
    // of 256 bytes holds every value once, zero included.
    for (int i = 0; i < 70000; ++i) {
        bytes.push_back(static_cast<uint8_t>(i * 7));
    }
    const auto source = home.path() / "source.bin";
    // The temporary stream closes at the end of the statement, so the file is complete before cmp
    // reads it.
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    Zorkon::saveDataToDocFolder(app, bytes, "saved.bin");
    EXPECT_EQ(support::runProcess({"cmp", source.string(), (plat::paths::documents() / "saved.bin").string()}).exitCode,
              0);
    // Two bytes over 70000: a size of 2 shows that no tail of the old content remains.
    Zorkon::saveDataToDocFolder(app, {1, 2}, "saved.bin");  // replaced in place
    EXPECT_EQ(std::filesystem::file_size(plat::paths::documents() / "saved.bin"), 2u);

    const auto outside = home.path() / "outside";
    // The first two names both lead to x beside Documents, the second after stepping into a first.
    // The third is absolute, and joining an absolute path to a folder with std::filesystem drops
    // the folder.
    for (const std::string& name : {std::string("../x"), std::string("a/../../x"), outside.string(), std::string("")}) {
        SCOPED_TRACE(name);
        Zorkon::saveDataToDocFolder(app, bytes, name);
    }
    EXPECT_FALSE(std::filesystem::exists(plat::paths::documents().parent_path() / "x"));
    EXPECT_FALSE(std::filesystem::exists(outside));
}

}  // namespace
