#include "platform/media/OpenALDevice.h"

#include <gtest/gtest.h>

namespace {

using plat::media::OpenALDevice;

// Every user gets the one device and context; the last to let go closes them.
TEST(OpenALDevice, OneDeviceSharedUntilTheLastUserGoes) {
    ASSERT_EQ(OpenALDevice::current(), nullptr);
    auto first = OpenALDevice::shared(22050);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->context(), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), first->context());
    EXPECT_EQ(first->frequency(), 22050);

    auto second = OpenALDevice::shared(48000);
    EXPECT_EQ(second, first);
    EXPECT_EQ(OpenALDevice::openLoopback(44100), nullptr);
    float frame[2];
    EXPECT_FALSE(first->render(frame, 1));

    first.reset();
    EXPECT_EQ(alcGetCurrentContext(), second->context());
    second.reset();
    EXPECT_EQ(OpenALDevice::current(), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    auto loopback = OpenALDevice::openLoopback(44100);
    ASSERT_NE(loopback, nullptr);
    EXPECT_TRUE(loopback->isLoopback());
    EXPECT_EQ(OpenALDevice::shared(0), loopback);
    EXPECT_TRUE(loopback->render(frame, 1));
}

// An output device mixes while anything holds it (a playing sound, the engine) and is paused
// once the last hold goes; a loopback device mixes only when asked, so it is never paused.
TEST(OpenALDevice, MixesWhileHeldAndPausesWhenTheLastHoldGoes) {
    auto device = OpenALDevice::shared(0);
    if (!device || !device->context()) {
        GTEST_SKIP() << "no OpenAL output device";
    }
    EXPECT_TRUE(device->isPaused());
    auto engine = device->holdMixing();
    EXPECT_FALSE(device->isPaused());
    {
        auto sound = device->holdMixing();
        EXPECT_FALSE(device->isPaused());
    }
    EXPECT_FALSE(device->isPaused()) << "paused while the engine still holds it";
    engine.release();
    EXPECT_TRUE(device->isPaused());
    device.reset();

    auto loopback = OpenALDevice::openLoopback(44100);
    ASSERT_NE(loopback, nullptr);
    loopback->holdMixing().release();
    EXPECT_FALSE(loopback->isPaused());
}

}  // namespace
