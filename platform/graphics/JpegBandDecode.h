#pragma once
// One JPEG decoded in two bands of rows, so that two threads may decode it at once, each with a
// decoder of its own: the first thread to work takes the upper band and goes on into the lower one
// unless a second has taken it meanwhile. The picture is the one decodeJPEGHalvedAtLeast() gives,
// pixel for pixel. Any thread.

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace plat {

class JpegBandDecode {
public:
    // Nothing when the bytes are no sequential colour JPEG tall enough for two bands at the scaling
    // decodeJPEGHalvedAtLeast() takes for that size: the caller decodes it whole.
    static std::shared_ptr<JpegBandDecode> prepare(std::shared_ptr<const Data> bytes, int minWidth, int minHeight);

    JpegBandDecode(const JpegBandDecode&) = delete;
    JpegBandDecode& operator=(const JpegBandDecode&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Before any work: the decoded picture's scale.
    void setScale(double scale) { m_image.setScale(scale); }

    // Decodes the bands nobody has taken yet, here.
    void work();
    // work(), then waits for the bands others decode: the picture, the same one to every caller;
    // null when the data is damaged.
    std::shared_ptr<const Image> finish();

private:
    JpegBandDecode(std::shared_ptr<const Data> bytes, int denominator, int width, int height, int cut);
    // Decodes rows from `first` on, band after band while the next is free; false when the data is damaged.
    bool decodeFrom(int first);
    // The band starting at `first` is decoded (or failed); the picture is made once both are.
    void bandDone(bool decoded);

    const std::shared_ptr<const Data> m_bytes;
    const int m_denominator;  // the scaling 1/m_denominator
    const int m_width;
    const int m_height;
    const int m_cut;  // the lower band's first row: a whole number of the decoder's row groups
    Image m_image;    // filled in, row by row, through m_rows
    uint8_t* const m_rows = nullptr;
    std::mutex m_mutex;  // guards what follows
    std::condition_variable m_changed;
    bool m_upperTaken = false;
    bool m_lowerTaken = false;
    int m_bandsDone = 0;
    bool m_failed = false;
    std::shared_ptr<const Image> m_picture;
};

}  // namespace plat
