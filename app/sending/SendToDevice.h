#pragma once
// How a screen sends its picture and sound to the selected receiver, through the registry's
// transmitter for it. Callable from any thread.
//
// Pictures go out as JPEG (the same picture sent again is not encoded again), except to dongles that have no picture
// path ("lumora-lite", and the "lite" and "music" types of the "lumora" family), for which nothing is encoded. While
// the demo receiver is selected a screen that is a ZKDemoDataTransmitterDelegate gets demoCallback() first.
// For a transmitter that encodes pictures ahead (the dongles') a picture is encoded on a helper thread
// while the caller's next one is encoded on the caller's thread (ZKPictureEncoder): the JPEGs reach
// the display that was open when they were handed over (ZKDataTransmitter::picturesAheadSink), in
// order, after sendImage has returned, and whenReadyForImage() counts the pictures still being
// encoded.
//
// PCM is played in chunks of kAudioChunkSize bytes, one per kAudioChunkPause seconds of the clock,
// on a serial queue of each playback's own, which then runs the end callback. cancelPlayingAudo()
// stops every playback running at that moment after its current chunk (their end callbacks still
// run); playbacks started afterwards are not affected.

#include "app/sending/ZKDataTransmitterBlocks.h"
#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace plat::ui {
class ViewController;
}

namespace SendToDevice {

inline constexpr float kDefaultCompression = 0.7f;
inline constexpr size_t kAudioChunkSize = 5120;
inline constexpr double kAudioChunkPause = 0.027573;

void sendImage(const std::shared_ptr<plat::ui::ViewController>& controller, const plat::Image& image);
// compress: JPEG quality from 0.0 to 1.0.
void sendImage(const std::shared_ptr<plat::ui::ViewController>& controller, const plat::Image& image, float compress);
// Runs `ready` once, on any thread, when the current receiver's transmitter can take the next
// picture without one still waiting being replaced (ZKDataTransmitter::whenReadyForImage); at once
// without a transmitter.
void whenReadyForImage(ZKTransmitterBlock ready);
void sendStreamingAudioData(const std::shared_ptr<plat::ui::ViewController>& controller, const plat::Data& pcmData);
// No data at all is a programming error; empty data plays no chunk.
void playAudioData(const std::shared_ptr<plat::ui::ViewController>& controller,
                   const std::optional<plat::Data>& pcmData, ZKTransmitterBlock end);
void cancelPlayingAudo(const std::shared_ptr<plat::ui::ViewController>& controller);

}  // namespace SendToDevice
