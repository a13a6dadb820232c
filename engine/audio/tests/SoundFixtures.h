#pragma once
// Sound fixtures for the audio tests: PCM made in memory, files made by sox and ffmpeg in a
// private folder, and reading a whole file back.

#include "tests/support/Subprocess.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace soundtest {

// A sine of `frames` 16-bit mono samples at `rate` Hz, amplitude 0.5 of full scale.
std::vector<int16_t> sine(int frames, int rate, double frequency = 440.0);

// Runs a fixture tool (argv[0] is the program) and fails the test when it does not succeed.
void make(const std::vector<std::string>& argv);

std::vector<uint8_t> readFile(const std::filesystem::path& path);

// Drops `object` and waits until no other thread holds it (an asynchronous loader lets go of its
// engine just after posting that it finished).
template <typename T>
bool releaseAndWait(std::shared_ptr<T>& object) {
    std::weak_ptr<T> watched = object;
    object.reset();
    for (int i = 0; i < 30'000 && !watched.expired(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return watched.expired();
}

}  // namespace soundtest
