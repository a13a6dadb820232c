#include "platform/graphics/JpegBandDecode.h"

#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/ImageCodecError.h"
#include "platform/graphics/JpegCodec.h"

#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <utility>

#include <jpeglib.h>

namespace plat {

namespace {

// Our ARGB32 words as the decoder sees their bytes.
constexpr J_COLOR_SPACE kOutputSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// Errors and warnings alike end the decode (a warning means damaged data), by a jump back into
// the call that met them; nothing is printed.
struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

void warn(j_common_ptr info, int level) {
    if (level < 0) {
        fail(info);
    }
}

// One decoder over the bytes at one scaling. Every call that may fail holds its own jump point
// and no object with a destructor.
class Decoder {
public:
    Decoder(const Data& bytes, int denominator) {
        m_info.err = jpeg_std_error(&m_failure.manager);
        m_failure.manager.error_exit = fail;
        m_failure.manager.emit_message = warn;
        jpeg_create_decompress(&m_info);
        if (setjmp(m_failure.jump)) {
            return;
        }
        jpeg_mem_src(&m_info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&m_info, TRUE);
        m_info.out_color_space = kOutputSpace;
        m_info.scale_num = 1;
        m_info.scale_denom = static_cast<unsigned>(denominator);
        m_ready = true;
    }
    ~Decoder() { jpeg_destroy_decompress(&m_info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Sequential YCbCr only: others (progressive, CMYK, grey) are left to the whole decode.
    bool suitsBands() const {
        return m_ready && !m_info.progressive_mode && m_info.jpeg_color_space == JCS_YCbCr &&
               m_info.num_components == 3;
    }
    // The output's size at this scaling, and the rows decoded at a time (measure() or start() first).
    bool measure() {
        return run([this] { jpeg_calc_output_dimensions(&m_info); });
    }
    bool start() {
        return run([this] { jpeg_start_decompress(&m_info); });
    }
    int outputWidth() const { return int(m_info.output_width); }
    int outputHeight() const { return int(m_info.output_height); }
    int rowGroup() const { return m_info.max_v_samp_factor * m_info.min_DCT_scaled_size; }
    int nextRow() const { return int(m_info.output_scanline); }

    bool skipTo(int row) {
        if (row > nextRow() && !run([&] { jpeg_skip_scanlines(&m_info, JDIMENSION(row - nextRow())); })) {
            return false;
        }
        return nextRow() == row;
    }
    // Rows up to `end` into the picture's rows (4 bytes a pixel, no gap).
    bool readTo(int end, uint8_t* rows, size_t bytesPerRow) {
        bool read = true;
        return run([&] {
                   while (read && nextRow() < end) {
                       JSAMPROW row = rows + size_t(nextRow()) * bytesPerRow;
                       read = jpeg_read_scanlines(&m_info, &row, 1) == 1;
                   }
               }) &&
               read;
    }

private:
    // Runs the decoder's step; false when it failed. The step holds no object with a destructor.
    template <typename Step>
    bool run(const Step& step) {
        if (!m_ready) {
            return false;
        }
        if (setjmp(m_failure.jump) != 0) {
            m_ready = false;
            return false;
        }
        step();
        return true;
    }

    Failure m_failure{};
    jpeg_decompress_struct m_info{};
    bool m_ready = false;
};

}  // namespace

std::shared_ptr<JpegBandDecode> JpegBandDecode::prepare(std::shared_ptr<const Data> bytes, int minWidth,
                                                        int minHeight) {
    auto stored = bytes ? jpegPixelSize(*bytes) : std::nullopt;
    if (!stored || size_t(stored->width) * size_t(stored->height) > kMaxImagePixels) {
        return nullptr;
    }
    const int denominator = jpegHalvingAtLeast(*stored, minWidth, minHeight);
    Decoder probe(*bytes, denominator);
    if (!probe.suitsBands() || !probe.measure()) {
        return nullptr;
    }
    // Each band at least one group of rows: the cut falls on a group's first row.
    const int group = probe.rowGroup();
    const int cut = group > 0 ? probe.outputHeight() / 2 / group * group : 0;
    if (cut <= 0 || cut >= probe.outputHeight()) {
        return nullptr;
    }
    return std::shared_ptr<JpegBandDecode>(
        new JpegBandDecode(std::move(bytes), denominator, probe.outputWidth(), probe.outputHeight(), cut));
}

JpegBandDecode::JpegBandDecode(std::shared_ptr<const Data> bytes, int denominator, int width, int height, int cut)
    : m_bytes(std::move(bytes)),
      m_denominator(denominator),
      m_width(width),
      m_height(height),
      m_cut(cut),
      m_image(Image::uninitialized(width, height)),
      m_rows(reinterpret_cast<uint8_t*>(m_image.mutablePixels())) {
    m_image.setOrientation(orientationFromExif(readExifOrientation(m_bytes->data(), m_bytes->size())));
}

void JpegBandDecode::work() {
    int first = -1;
    {
        std::lock_guard lock(m_mutex);
        if (!m_upperTaken) {
            m_upperTaken = true;
            first = 0;
        } else if (!m_lowerTaken) {
            m_lowerTaken = true;
            first = m_cut;
        }
    }
    if (first >= 0) {
        decodeFrom(first);
    }
}

bool JpegBandDecode::decodeFrom(int first) {
    Decoder decoder(*m_bytes, m_denominator);
    bool decoded = decoder.start() && decoder.outputWidth() == m_width && decoder.outputHeight() == m_height &&
                   decoder.skipTo(first);
    int end = first == 0 ? m_cut : m_height;
    for (;;) {
        decoded = decoded && decoder.readTo(end, m_rows, m_image.bytesPerRow());
        if (end == m_height) {
            break;
        }
        bool goesOn = false;  // nobody took the lower band: this decoder goes on into it (or fails it)
        {
            std::lock_guard lock(m_mutex);
            goesOn = !std::exchange(m_lowerTaken, true);
        }
        if (!goesOn) {
            break;
        }
        bandDone(decoded);
        if (!decoded) {
            break;
        }
        end = m_height;
    }
    bandDone(decoded);
    return decoded;
}

void JpegBandDecode::bandDone(bool decoded) {
    std::lock_guard lock(m_mutex);
    m_failed = m_failed || !decoded;
    if (++m_bandsDone == 2 && !m_failed) {
        m_picture = std::make_shared<const Image>(std::move(m_image));
    }
    m_changed.notify_all();
}

std::shared_ptr<const Image> JpegBandDecode::finish() {
    work();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_bandsDone == 2; });
    return m_picture;
}

}  // namespace plat
