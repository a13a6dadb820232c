#pragma once
// A short song for tests: eight MPEG-1 Layer III frames of silence (128 kbit/s, 44.1 kHz, 0.2 s)
// that ffmpeg reads and decodes, then `tail`, so that songs made with different tails differ.

#include <string>

namespace support {

inline std::string silentMp3(const std::string& tail = "") {
    std::string frame("\xFF\xFB\x90\x64", 4);
    frame.resize(417, '\0');
    std::string song;
    for (int i = 0; i < 8; ++i) {
        song += frame;
    }
    return song + tail;
}

}  // namespace support
