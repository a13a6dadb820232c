#include "app/sending/ZKPictureEncoder.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every JPEG delivered, with the thread that encoded it; the JPEG's one byte is its picture's number.
struct Delivered {
    std::mutex lock;
    std::vector<int> pictures;
    std::vector<std::thread::id> encoders;
    std::vector<std::string> events;

    int count() {
        std::lock_guard guard(lock);
        return int(pictures.size());
    }
};

ZKPictureEncoder::Encode picture(int number, Delivered& delivered) {
    return [number, &delivered]() -> std::optional<plat::Data> {
        std::lock_guard guard(delivered.lock);
        delivered.encoders.push_back(std::this_thread::get_id());
        return plat::Data{uint8_t(number)};
    };
}

ZKPictureEncoder::Deliver to(Delivered& delivered) {
    return [&delivered](plat::Data jpeg) {
        std::lock_guard guard(delivered.lock);
        delivered.pictures.push_back(jpeg.at(0));
        delivered.events.push_back("picture " + std::to_string(jpeg.at(0)));
    };
}

// A picture whose encoding says when it started and then waits to be let go.
struct HeldPicture {
    std::promise<void> started;
    std::promise<void> release;

    ZKPictureEncoder::Encode encode(int number) {
        return [this, number, released = release.get_future().share()]() -> std::optional<plat::Data> {
            started.set_value();
            released.wait();
            return plat::Data{uint8_t(number)};
        };
    }
};

}  // namespace

// While the helper encodes one picture the caller encodes the next ones itself; they wait for the
// helper's, which goes first, and of those finished behind it only the newest survives. A wait for
// delivery counts the picture still encoding.
TEST(ZKPictureEncoderTest, TheCallerEncodesWhileTheHelperDoesAndOrderIsKept) {
    ZKPictureEncoder encoder;
    Delivered delivered;
    HeldPicture first;
    encoder.send(first.encode(0), to(delivered));
    first.started.get_future().wait();
    for (int number = 1; number <= 3; ++number) {
        encoder.send(picture(number, delivered), to(delivered));
    }
    bool ready = false;
    encoder.whenDelivered([&] {
        std::lock_guard guard(delivered.lock);
        delivered.events.push_back("ready");
        ready = true;
    });
    {
        std::lock_guard guard(delivered.lock);
        EXPECT_EQ(delivered.encoders, std::vector<std::thread::id>(3, std::this_thread::get_id()));
        EXPECT_TRUE(delivered.events.empty()) << "delivered before the helper's older picture";
    }
    first.release.set_value();
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        std::lock_guard guard(delivered.lock);
        return ready;
    }));
    std::lock_guard guard(delivered.lock);
    EXPECT_EQ(delivered.events, (std::vector<std::string>{"picture 0", "picture 3", "ready"}));
}

// A stream handed over back to back from one thread: every JPEG that goes out is newer than the one
// before, the last always goes, and a picture that fails to encode holds nothing back.
TEST(ZKPictureEncoderTest, AStreamGoesOutInOrderOnTwoThreads) {
    ZKPictureEncoder encoder;
    Delivered delivered;
    constexpr int kPictures = 200;
    for (int number = 0; number < kPictures; ++number) {
        if (number == 100) {
            encoder.send([] { return std::optional<plat::Data>(); }, to(delivered));
        }
        encoder.send(picture(number, delivered), to(delivered));
    }
    std::atomic<bool> ready = false;
    encoder.whenDelivered([&] { ready = true; });
    ASSERT_TRUE(plat::testing::waitUntil([&] { return ready.load(); }));
    std::lock_guard guard(delivered.lock);
    ASSERT_FALSE(delivered.pictures.empty());
    EXPECT_TRUE(std::is_sorted(delivered.pictures.begin(), delivered.pictures.end()));
    EXPECT_EQ(std::adjacent_find(delivered.pictures.begin(), delivered.pictures.end()), delivered.pictures.end());
    EXPECT_EQ(delivered.pictures.back(), kPictures - 1);
    EXPECT_EQ(delivered.encoders.size(), size_t(kPictures));
}

// An encoder that closes while its helper still encodes: the picture handed over before still goes
// out, and so does the answer to a wait asked before the close.
TEST(ZKPictureEncoderTest, APictureHandedOverBeforeTheEncoderClosesStillGoesOut) {
    Delivered delivered;
    HeldPicture held;
    std::atomic<bool> ready = false;
    {
        ZKPictureEncoder encoder;
        encoder.send(held.encode(7), to(delivered));
        held.started.get_future().wait();
        encoder.whenDelivered([&] { ready = true; });
    }
    held.release.set_value();
    ASSERT_TRUE(plat::testing::waitUntil([&] { return ready.load(); }));
    std::lock_guard guard(delivered.lock);
    EXPECT_EQ(delivered.pictures, std::vector<int>{7});
}
