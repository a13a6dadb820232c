#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LDSoundSource.h"
#include "engine/audio/tests/SoundFixtures.h"
#include "platform/media/OpenALDevice.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>

namespace {

constexpr int kRate = 44100;

struct Energy {
    double left = 0.0;
    double right = 0.0;
    double rms() const { return std::sqrt((left + right) / 2.0); }
};

// The engine on a loopback device: nothing is mixed until the test renders, so what plays is
// heard exactly, without waiting.
class LDSoundEngineLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = plat::media::OpenALDevice::openLoopback(kRate);
        ASSERT_NE(device, nullptr);
        engine = LDSoundEngine::create();
        ASSERT_TRUE(engine->functioning());
        ASSERT_EQ(engine->openALContext(), device->context());
        const auto tone = soundtest::sine(kRate / 10, kRate);  // 0.1 s, a whole number of periods
        ASSERT_TRUE(
            engine->loadBufferFromData(1, tone.data(), AL_FORMAT_MONO16, static_cast<int32_t>(tone.size() * 2), kRate));
    }
    void TearDown() override {
        engine.reset();
        device.reset();
    }

    Energy render(int frames) {
        std::vector<float> mixed(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(device->render(mixed.data(), frames));
        Energy energy;
        for (size_t i = 0; i < mixed.size(); i += 2) {
            energy.left += mixed[i] * mixed[i];
            energy.right += mixed[i + 1] * mixed[i + 1];
        }
        energy.left /= frames;
        energy.right /= frames;
        return energy;
    }
    // Plays a looped tone, lets the start ramp pass and measures a further 0.2 s.
    Energy steady(float pan, float gain) {
        const uint32_t source = engine->playSound(1, 0, 1.0f, pan, gain, true);
        EXPECT_NE(source, CD_NO_SOURCE);
        render(kRate / 10);
        const Energy energy = render(kRate / 5);
        engine->stopSound(source);
        render(kRate / 10);
        return energy;
    }

    TestHome home;
    std::shared_ptr<plat::media::OpenALDevice> device;
    std::shared_ptr<LDSoundEngine> engine;
};

// Half the gain gives half the amplitude.
TEST_F(LDSoundEngineLoopbackTest, GainScalesTheRenderedAmplitude) {
    const double full = steady(0.0f, 1.0f).rms();
    const double half = steady(0.0f, 0.5f).rms();
    ASSERT_GT(full, 0.05);
    EXPECT_NEAR(half / full, 0.5, 0.005);
}

// Pan moves the sound between the left and the right channel.
TEST_F(LDSoundEngineLoopbackTest, PanPutsTheSoundLeftOrRight) {
    const Energy left = steady(-1.0f, 1.0f);
    const Energy right = steady(1.0f, 1.0f);
    EXPECT_GT(left.left, 0.0);
    EXPECT_LT(left.right, left.left * 0.05);
    EXPECT_GT(right.right, 0.0);
    EXPECT_LT(right.left, right.right * 0.05);
}

// After three lengths of its buffer a looped source still plays and a one-shot has ended.
TEST_F(LDSoundEngineLoopbackTest, LoopedSourcePlaysOnAndOneShotEnds) {
    auto looped = engine->soundSourceForSound(1, 0);
    auto once = engine->soundSourceForSound(1, 0);
    ASSERT_NE(looped, nullptr);
    ASSERT_NE(once, nullptr);
    looped->setLooping(true);
    ASSERT_TRUE(looped->play());
    ASSERT_TRUE(once->play());
    render(kRate / 20);
    EXPECT_TRUE(once->isPlaying());
    render(kRate / 4);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_FALSE(once->isPlaying());
}

}  // namespace
