// Time to take a picture of a 1024x768 screen (twenty labels over a 12-megapixel photo shown at fit
// zoom) and encode it as JPEG at quality 0.7: what a screen sends to the TV. The photo is read
// from LUMORA_BENCH_PHOTO (binary PPM) when set, otherwise made of gradients and noise.

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;

// Answers an empty image for a file that cannot be opened or has another header, and screen() then
// uses the synthetic photo. A comment line in the header also counts as a failure, as the numbers
// are read straight after the magic.
plat::Image photoFromPPM(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    file >> magic >> w >> h >> max;
    // Exactly one whitespace byte separates the header from the pixels; left unread, it would
    // shift every colour channel by one.
    file.get();
    if (!file || magic != "P6" || max != 255 || w <= 0 || h <= 0) {
        return {};
    }
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    file.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // Alpha is filled in here and the loop copies only the colours. With full opacity,
    // premultiplied and plain colours are the same, so the pixels can be passed as Premultiplied
    // unchanged.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0xFF);
    for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
        rgba[j] = rgb[i];
        rgba[j + 1] = rgb[i + 1];
        rgba[j + 2] = rgb[i + 2];
    }
    return plat::Image::fromPixels(w, h, rgba.data(), size_t(w) * 4, plat::Image::PixelFormat::RGBA,
                                   plat::Image::AlphaMode::Premultiplied);
}

// The fixed seed gives the same pixels on every run, so results stay comparable. Red and blue wrap
// at 256: near the right edge 254 plus a noise of 23 is 277, stored as 21.
plat::Image syntheticPhoto(int width, int height) {
    std::mt19937 random(7);
    plat::Image image(width, height);
    uint32_t* p = image.mutablePixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int noise = int(random() % 24);
            *p++ = plat::premultipliedPixel(uint8_t((x * 255 / width + noise) & 0xFF), uint8_t(y * 255 / height),
                                            uint8_t(((x + y) / 16 + noise) & 0xFF), 0xFF);
        }
    }
    return image;
}

std::shared_ptr<View> screen() {
    const char* path = std::getenv("LUMORA_BENCH_PHOTO");
    plat::Image photo = path ? photoFromPPM(path) : plat::Image();
    if (photo.isEmpty()) {
        photo = syntheticPhoto(4000, 3000);
    }
    auto root = View::create(Rect(0, 0, 1024, 768));
    root->setBackgroundColor(plat::Color::blackColor());
    auto image = ImageView::create(std::make_shared<const plat::Image>(photo));
    // The synthetic 4000x3000 photo has the screen's 4:3 shape, so it is scaled by 0.256 to
    // exactly 1024x768; a photo of another shape leaves black bars.
    image->setFrame(root->bounds());
    image->setContentMode(ContentMode::ScaleAspectFit);
    root->addSubview(image);
    for (int i = 0; i < 20; ++i) {
        // Two columns of ten rows, with i / 2 as an integer division. The last label, i = 19,
        // starts at 520, 650 and ends at 1000, 690, inside the screen.
        auto label = Label::create(Rect(20 + (i % 2) * 500, 20 + (i / 2) * 70, 480, 40));
        label->setText("Receiver " + std::to_string(i + 1) + ": living room projector");
        label->setTextColor(plat::Color::whiteColor());
        root->addSubview(label);
    }
    return root;
}

// The view tree and its photo are built once, outside the timing. Each iteration opens its own
// image context, and the picture has to be taken before that context is ended.
void SnapshotAndEncode(benchmark::State& state) {
    auto root = screen();
    size_t bytes = 0;
    for (auto _ : state) {
        plat::beginImageContextWithOptions({1024, 768}, true, 1);
        root->layer()->renderInContext(*plat::currentContext());
        plat::Image picture = plat::imageFromCurrentImageContext();
        plat::endImageContext();
        auto jpeg = plat::encodeJPEG(picture, 0.7);
        // A failed encode counts as 0 bytes; the counter reports the size from the last iteration.
        bytes = jpeg ? jpeg->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["jpeg_bytes"] = double(bytes);
}
BENCHMARK(SnapshotAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace
