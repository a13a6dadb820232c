// The game's controller: what the engine asks of the handset, and the view's calls going nowhere
// when the engine started the game without one.

#include "game/CDiceController.h"
#include "game/IGameView.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/TextureDescription.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct DeviceFacts {
    ~DeviceFacts() {
        plat::DeviceInfo::resetForTesting();
        plat::ui::Application::resetForTesting();
        for (float& axis : Hollo3D::CAppEngine::m_vAcceleration) {
            axis = 0.0f;
        }
    }
};

TEST(DiceController, AnswersForTheHandset) {
    DeviceFacts facts;
    CDiceController controller(nullptr);
    for (int action : {-1, 0, 1, 2, 3, 4, 5}) {
        EXPECT_EQ(controller.IsActionAvailable(action), action == 1 || action == 3 || action == 4) << action;
    }
    plat::DeviceInfo::shared().pinDeviceName("Kitchen Phone");
    EXPECT_EQ(controller.GetDeviceName(), "Kitchen Phone");
    plat::DeviceInfo::shared().pinCountry(std::nullopt);
    EXPECT_EQ(controller.GetCountryCode(), "na");
    plat::DeviceInfo::shared().pinCountry("TW");
    EXPECT_EQ(controller.GetCountryCode(), "TW");

    controller.SetIdleTimer(false);
    EXPECT_TRUE(plat::ui::Application::shared().isIdleTimerDisabled());
    controller.SetIdleTimer(true);
    EXPECT_FALSE(plat::ui::Application::shared().isIdleTimerDisabled());

    Hollo3D::CAppEngine::m_vAcceleration[0] = 0.5f;
    Hollo3D::CAppEngine::m_vAcceleration[2] = -1.0f;
    float x = 9.0f;
    float y = 9.0f;
    float z = 9.0f;
    controller.GetAcceleration(&x, &y, &z, false);
    EXPECT_EQ(std::to_string(x) + std::to_string(y) + std::to_string(z), "0.0000000.0000000.000000");
    controller.GetAcceleration(&x, &y, &z, true);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(z, -1.0f);
}

// Without a view the frame is still turned top row first, and nothing else happens.
TEST(DiceController, SendFrameTurnsTheRowsOver) {
    CDiceController controller(nullptr);
    TextureDescription frame;
    ASSERT_TRUE(frame.Create(2, 2, 4));
    frame.m_pPixels[0] = 1;  // bottom row first, as read back
    frame.m_pPixels[8] = 2;
    controller.SendFrame(frame);
    EXPECT_EQ(frame.m_pPixels[0], 2);
    EXPECT_EQ(frame.m_pPixels[8], 1);
    controller.OccupyTV(true);
    controller.DismissGameView();
}

class PictureKeepingView : public IGameView {
public:
    void OccupyTV(bool) override {}
    void DismissGameView() override {}
    void SendImage(const plat::Image& frame) override { pictures.push_back(frame); }
    void WhenReadyForFrame(std::function<void()> ready) override { answers.push_back(std::move(ready)); }
    std::vector<plat::Image> pictures;
    std::vector<std::function<void()>> answers;  // one per frame, run when the test's TV takes it
};

// The view gets an opaque picture, top row first, that the next read-back cannot change.
TEST(DiceController, SendFrameGivesTheViewAnOpaquePictureOfItsOwn) {
    PictureKeepingView view;
    CDiceController controller(&view);
    TextureDescription frame;
    ASSERT_TRUE(frame.Create(1, 2, 4));
    const uint8_t bottomUp[] = {10, 20, 30, 0, 40, 50, 60, 7};  // the fourth byte is no alpha
    std::memcpy(frame.m_pPixels, bottomUp, sizeof bottomUp);
    controller.SendFrame(frame);
    ASSERT_EQ(view.pictures.size(), 1u);
    const plat::Image& picture = view.pictures[0];
    ASSERT_EQ(picture.width(), 1);
    ASSERT_EQ(picture.height(), 2);
    EXPECT_EQ(picture.pixel(0, 0), 0xFF28323Cu);
    EXPECT_EQ(picture.pixel(0, 1), 0xFF0A141Eu);

    std::memset(frame.m_pPixels, 0, sizeof bottomUp);  // the next frame read back
    EXPECT_EQ(picture.pixel(0, 0), 0xFF28323Cu);
}

// A frame sent is in flight until the TV has taken it (the answer comes back through the main
// queue), or for a second when no answer comes; an answer for an older frame frees nothing.
TEST(DiceController, ASentFrameIsInFlightUntilTheTVTakesIt) {
    plat::testing::ManualClock clock;
    PictureKeepingView view;
    auto owned = std::make_unique<CDiceController>(&view);
    CDiceController& controller = *owned;
    TextureDescription frame;
    ASSERT_TRUE(frame.Create(2, 2, 4));
    EXPECT_TRUE(controller.CanSendFrame());
    controller.SendFrame(frame);
    EXPECT_FALSE(controller.CanSendFrame());
    view.answers[0]();
    EXPECT_FALSE(controller.CanSendFrame()) << "the answer goes through the main queue";
    clock.advance(0);
    EXPECT_TRUE(controller.CanSendFrame());

    controller.SendFrame(frame);
    controller.SendFrame(frame);  // sent anyway, as after a second without an answer
    view.answers[1]();
    clock.advance(0);
    EXPECT_FALSE(controller.CanSendFrame()) << "the older frame's answer";
    clock.advance(CDiceController::kFrameTakenSeconds - 0.01);
    EXPECT_FALSE(controller.CanSendFrame());
    clock.advance(0.01);
    EXPECT_TRUE(controller.CanSendFrame()) << "no answer within a second";
    EXPECT_EQ(controller.FramesSent(), 3u);
    owned.reset();
    view.answers[2]();  // the controller gone, the answer does nothing
    clock.advance(0);
}

}  // namespace
