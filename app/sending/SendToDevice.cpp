/*
 * Passes a screen's pictures and PCM sound to whichever transmitter the shared ZKDeviceController
 * gives at the moment of the call; without one they are dropped. A picture goes through a
 * one-entry JPEG cache, then either straight to the transmitter or by way of one process-wide
 * encoder, whose deliveries whenReadyForImage() waits for. Sound runs as a chain of timed passes
 * on a queue per playback, and all playbacks watch the same cancel counter.
 */
#include "app/sending/SendToDevice.h"

#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/sending/ZKDemoDataTransmitterDelegate.h"
#include "app/sending/ZKPictureEncoder.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/SerialOwner.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace SendToDevice {

namespace {

// Bumped by every cancel; a playback goes on only while it still reads the value it started with.
std::atomic<uint64_t> cancelGeneration{0};

// After the start only passes on the playback's own serial queue touch sent, so it needs no lock.
// The shared_ptr keeps the screen alive until the last pass is done.
struct Playback {
    std::shared_ptr<plat::ui::ViewController> controller;
    plat::Data pcmData;
    ZKTransmitterBlock endBlock;
    uint64_t generation = 0;
    size_t sent = 0;
    plat::DispatchQueue queue;
};

bool takesNoPictures(const ZKPrototypeDevice& device) {
    const auto* dongle = dynamic_cast<const ZKGenericDevice*>(&device);
    if (!dongle) {
        return false;
    }
    // The model alone settles this case, before the remote host, which may be null, is looked at.
    // Otherwise family "lumora" with type "music" gives true, and a null host gives false.
    if (dongle->deviceModel() == "lumora-lite") {
        return true;
    }
    const auto& host = dongle->remoteHost();
    if (!host || host->family() != "lumora") {
        return false;
    }
    const auto type = host->type();
    return type == "lite" || type == "music";
}

// The last picture's JPEG: a still page is sent again every second, and is encoded once. The kept
// copy shares the picture's pixels, which no one can change while it does.
struct LastJpeg {
    const plat::SerialOwner owner{"lumora.send.lastjpeg"};  // owns the fields below
    plat::Image image;
    float compress = 0;
    plat::Data jpeg;
};

std::optional<plat::Data> jpegOf(const plat::Image& image, float compress) {
    static auto& last = *new LastJpeg;  // lives for the process: senders may still run at exit
    auto kept = last.owner.run([&]() -> std::optional<plat::Data> {
        // Size, orientation and quality must match along with the pixels, since each of them can
        // change the resulting JPEG.
        if (last.image.pixels() == image.pixels() && last.image.width() == image.width() &&
            last.image.height() == image.height() && last.image.orientation() == image.orientation() &&
            last.compress == compress) {
            return last.jpeg;
        }
        return std::nullopt;
    });
    if (kept) {
        return kept;
    }
    // Encoding runs outside the owner, so a slow picture does not hold up other lookups. Two
    // threads may therefore encode the same picture at once, and the later post is the one kept.
    auto jpeg = plat::encodeJPEG(image, compress);
    // A failed encoding is not remembered, so the next send of that picture tries again.
    if (jpeg) {
        last.owner.post([image, compress, bytes = *jpeg] {
            last.image = image;
            last.compress = compress;
            last.jpeg = bytes;
        });
    }
    return jpeg;
}

// Sending and waiting must share this one instance, or the wait would miss pictures still being
// encoded.
ZKPictureEncoder& pictureEncoder() {
    static auto& encoder = *new ZKPictureEncoder;  // lives for the process, like the last JPEG
    return encoder;
}

// One chunk, then the next after the pause; the end callback once nothing is left or a cancel came.
void playAudioTthread(const std::shared_ptr<Playback>& playback) {
    if (playback->sent < playback->pcmData.size() && cancelGeneration.load() == playback->generation) {
        // With 12000 bytes the passes send 5120, 5120 and 1760; a fourth pass finds nothing left
        // and runs the end callback, one pause after the last chunk.
        const size_t length = std::min(kAudioChunkSize, playback->pcmData.size() - playback->sent);
        const auto from = playback->pcmData.begin() + static_cast<std::ptrdiff_t>(playback->sent);
        sendStreamingAudioData(playback->controller, plat::Data(from, from + static_cast<std::ptrdiff_t>(length)));
        playback->sent += length;
        // The pending pass holds the playback, and with it the queue it runs on; once no pass is
        // scheduled, nothing here keeps them.
        playback->queue.after(kAudioChunkPause, [playback] { playAudioTthread(playback); });
        return;
    }
    if (playback->endBlock) {
        playback->endBlock();
    }
}

}  // namespace

void sendImage(const std::shared_ptr<plat::ui::ViewController>& controller, const plat::Image& image) {
    sendImage(controller, image, kDefaultCompression);
}

void sendImage(const std::shared_ptr<plat::ui::ViewController>& controller, const plat::Image& image, float compress) {
    const auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
    const auto device = transmitter ? transmitter->connectedDevice() : nullptr;
    // Tested before any encoding, so such a dongle costs no JPEG work.
    if (device && takesNoPictures(*device)) {
        return;
    }
    if (device && device->isKindOfClass(ZKDemoDevice::kClassName)) {
        if (auto* demo = dynamic_cast<ZKDemoDataTransmitterDelegate*>(controller.get())) {
            demo->demoCallback();
        }
    }
    if (!transmitter) {
        return;  // no receiver to encode for
    }
    // The image is captured by value below because encoding may happen after this call has
    // returned.
    if (auto sink = transmitter->picturesAheadSink()) {
        pictureEncoder().send([image, compress] { return jpegOf(image, compress); },
                              [sink = std::move(sink)](plat::Data jpeg) { sink(jpeg); });
        return;
    }
    if (const auto jpeg = jpegOf(image, compress)) {
        transmitter->sendImageWithData(*jpeg);
    }
}

void whenReadyForImage(ZKTransmitterBlock ready) {
    const auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
    if (transmitter && transmitter->picturesAheadSink()) {
        // Two waits in order: first for the encoder's deliveries, then for the transmitter itself.
        // The captured transmitter stays the one asked even if the selection changes meanwhile.
        pictureEncoder().whenDelivered(
            [transmitter, ready = std::move(ready)]() mutable { transmitter->whenReadyForImage(std::move(ready)); });
    } else if (transmitter) {
        transmitter->whenReadyForImage(std::move(ready));
    } else {
        ready();
    }
}

void sendStreamingAudioData(const std::shared_ptr<plat::ui::ViewController>&, const plat::Data& pcmData) {
    // Looked up for each chunk, so a playback follows a change of receiver midway and keeps its
    // timing while there is none.
    if (const auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice()) {
        transmitter->sendPCMData(pcmData);
    }
}

void playAudioData(const std::shared_ptr<plat::ui::ViewController>& controller,
                   const std::optional<plat::Data>& pcmData, ZKTransmitterBlock end) {
    ZK_ASSERT(pcmData.has_value(), "playAudio:end: should not receive a nil pcmData");
    // The generation is read here, not in the first pass, so a cancel arriving in between stops
    // the playback before any chunk. Started at 4, it ends once the counter reads 5.
    auto playback = std::make_shared<Playback>(Playback{controller, *pcmData, std::move(end), cancelGeneration.load(),
                                                        0, plat::DispatchQueue::serial("SendToDevice.playAudio")});
    playback->queue.async([playback] { playAudioTthread(playback); });
}

void cancelPlayingAudo(const std::shared_ptr<plat::ui::ViewController>&) {
    // Returns without waiting for the playbacks to end, and affects those of every screen, as the
    // controller is not consulted.
    ++cancelGeneration;
}

}  // namespace SendToDevice
