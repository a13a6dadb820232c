// The viewer pushed over a screen of another colour, a picture in Chromium: 0.2 s after the push,
// long before the browser has drawn, the body is the viewer's own white (neither the screen under
// it nor black) with the loading display's spinner in the middle; the page comes in later.

#include "app/documents/tests/DocumentViewerFixture.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DocumentWaitWeb : public DocumentViewerFixture {
protected:
    DocumentWaitWeb() { web.reset(); }
};

TEST_F(DocumentWaitWeb, TheBodyIsWhiteWithASpinnerAFifthOfASecondAfterThePush) {
    auto before = plat::ui::ViewController::create();
    before->view()->setBackgroundColor(plat::Color{0.8, 0.1, 0.1, 1});
    navigation->pushViewController(before, false);
    clock.advance(1);
    plat::Image picture(640, 480);
    std::fill_n(picture.mutablePixels(), 640 * 480, plat::premultipliedPixel(20, 160, 40, 255));
    const auto file = home.path() / "photo.jpg";
    ASSERT_TRUE(plat::files::writeFileAtomically(file, *plat::encodeJPEG(picture, 0.9)));

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        auto viewer = std::dynamic_pointer_cast<ZKDocumentViewController>(
            plat::ui::Storyboard::storyboardWithName(ZKDocumentViewController::kStoryboardName)
                ->instantiateInitialViewController());
        ASSERT_NE(viewer, nullptr);
        viewer->setDocURL(plat::URL::fileURLWithPath(file.string()));
        viewer->setShowLogoutButton(false);
        navigation->pushViewController(viewer, true);
        clock.advance(0.2);

        const auto hud = plat::ui::ProgressHUD::HUDForView(navigation->view());
        ASSERT_NE(hud, nullptr) << "nothing says the screen is working";
        EXPECT_EQ(hud->labelText(), "Loading...");
        const auto& shown = window->lastRender();
        for (const auto& [x, y] : {std::pair{100, 200}, std::pair{900, 650}}) {
            EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y << " is not the viewer's white";
        }
        int light = 0;
        int dark = 0;
        for (int y = 330; y < 400; ++y) {
            for (int x = 487; x < 537; ++x) {
                const int green = int((shown.pixel(x, y) >> 8) & 0xff);
                light += green > 200;
                dark += green < 60;
            }
        }
        EXPECT_GT(light, 20) << "no spinner";
        EXPECT_GT(dark, 200) << "no box under it";

        // The picture comes in, and is cast, on the browser's time.
        ASSERT_TRUE(plat::testing::waitUntil([&] { return !viewer->webview()->isLoading(); }, 60));
        clock.advance(1.1);
        ASSERT_TRUE(plat::testing::waitUntil(
            [&] {
                clock.advance(0.05);
                return casts() > size_t(visit);
            },
            60));
        EXPECT_FALSE(plat::ui::ProgressHUD::HUDForView(navigation->view()));
        navigation->popViewControllerAnimated(false);
        clock.advance(1);
    }
}

}  // namespace
