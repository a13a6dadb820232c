/*
 * Lays a decoder's picture planes one after another in a single mapped block and hands that block
 * to libavcodec through the get_buffer2 callback. serve() installs getBuffer() and stores the
 * object in the context, getBuffer() finds the object again, and fill() works out the layout and
 * takes a block from the pool. The pool maps new blocks with mapBlock() when it has none to reuse,
 * and m_lock guards the pool together with the block size it was made for.
 */
#include "platform/media/MoviePictureMemory.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace plat::media {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;
// Decoders may read this far past a plane's last row.
constexpr size_t kPlanePadding = 16 + 64;

// Works for any step above zero, not just powers of two: with a step of 4096, 4097 becomes 8192
// while 4096 and 0 stay as they are.
size_t roundUp(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

// The first argument is no address: it carries the mapped length, which munmap needs and which can
// exceed the size the buffer reports.
void unmapBlock(void* length, uint8_t* data) {
    munmap(data, reinterpret_cast<uintptr_t>(length));
}

// Unless the system never gives huge pages, where rounding blocks up to them would only waste.
bool hugePagesGiven() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    // The kernel puts brackets around the mode in force, as in "always [madvise] never", so a
    // plain "never" must not count. A file that cannot be read counts as no huge pages.
    return setting && modes.find("[never]") == std::string::npos;
}

// A block of whole huge pages at a huge page's boundary; one under half a huge page stays on
// small pages.
AVBufferRef* mapBlock(void*, size_t size) {
    static const bool hugePages = hugePagesGiven();
    const bool huge = hugePages && size >= kHugePage / 2;
    const size_t length = roundUp(size, huge ? kHugePage : kPage);
    // mmap promises only small-page alignment, so one extra huge page is mapped to be sure an
    // aligned start lies inside. A 3 MiB request has a length of 4 MiB and maps 6 MiB.
    const size_t slack = huge ? kHugePage : 0;
    void* mapped = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    auto* start = static_cast<uint8_t*>(mapped);
    if (huge) {
        // The unused ends go back at once. If the mapping starts 0.5 MiB past a boundary, 1.5 MiB
        // is cut in front and 0.5 MiB behind, leaving exactly `length`.
        auto* aligned = reinterpret_cast<uint8_t*>(roundUp(reinterpret_cast<uintptr_t>(start), kHugePage));
        if (aligned > start) {
            munmap(start, size_t(aligned - start));
        }
        if (aligned < start + slack) {
            munmap(aligned + length, size_t(start + slack - aligned));
        }
        start = aligned;
        // The advice may be refused without harm: the block then simply stays on small pages.
        madvise(start, length, MADV_HUGEPAGE);
    }
    AVBufferRef* block = av_buffer_create(start, size, unmapBlock, reinterpret_cast<void*>(uintptr_t(length)), 0);
    // Without a buffer nobody would ever call unmapBlock(), so the mapping is undone here.
    if (!block) {
        munmap(start, length);
    }
    return block;
}

}  // namespace

MoviePictureMemory::~MoviePictureMemory() {
    av_buffer_pool_uninit(&m_pool);
}

// Uses up the context's opaque pointer, so other code must not store anything there.
void MoviePictureMemory::serve(AVCodecContext* context) {
    context->opaque = this;
    context->get_buffer2 = getBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // Later versions take every callback as safe from any thread, as this one is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    context->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

int MoviePictureMemory::getBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    return static_cast<MoviePictureMemory*>(context->opaque)->fill(context, frame, flags);
}

int MoviePictureMemory::fill(AVCodecContext* context, AVFrame* frame, int flags) {
    const auto format = AVPixelFormat(frame->format);
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(format);
    // Only codecs with the DR1 capability accept a caller's buffers; the formats excluded here do
    // not fit the plain plane layout computed below.
    if (!(context->codec->capabilities & AV_CODEC_CAP_DR1) || context->hw_frames_ctx || !described ||
        described->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) {
        return avcodec_default_get_buffer2(context, frame, flags);
    }
    int width = frame->width;
    int height = frame->height;
    int alignments[AV_NUM_DATA_POINTERS] = {};
    // Enlarges only the local width and height to what the codec needs; the frame keeps its own
    // dimensions.
    avcodec_align_dimensions2(context, &width, &height, alignments);
    int linesizes[4] = {};
    // Wider rows until every plane's line size meets its alignment.
    for (;;) {
        if (av_image_fill_linesizes(linesizes, format, width) < 0) {
            return AVERROR(EINVAL);
        }
        bool aligned = true;
        for (int plane = 0; plane < 4; ++plane) {
            // An alignment of 0 is raised to 1 to avoid dividing by zero, and an absent plane
            // passes with its line size of 0.
            aligned = aligned && linesizes[plane] % std::max(alignments[plane], 1) == 0;
        }
        if (aligned) {
            break;
        }
        // Adds the lowest set bit, so each try divides by a higher power of two: 1928, 1936, 1952,
        // 1984, 2048.
        width += width & ~(width - 1);
    }
    const ptrdiff_t strides[4] = {linesizes[0], linesizes[1], linesizes[2], linesizes[3]};
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, height, strides) < 0) {
        return AVERROR(EINVAL);
    }
    const size_t alignment = std::max<size_t>(av_cpu_max_align(), 64);
    size_t offsets[4] = {};
    size_t total = 0;
    for (int plane = 0; plane < 4; ++plane) {
        offsets[plane] = total;
        if (sizes[plane] > 0) {
            // Padding comes before rounding, so the next plane starts aligned: 1000 bytes plus 80
            // give 1080, which a 64-byte alignment turns into 1088.
            total = roundUp(total + sizes[plane] + kPlanePadding, alignment);
        }
    }
    AVBufferRef* block = nullptr;
    {
        // One lock spans both the change of pool and the request, so no other thread can swap the
        // pool in between.
        std::lock_guard lock(m_lock);
        if (!m_pool || m_blockSize != total) {
            // Blocks of the old size go once they are back.
            av_buffer_pool_uninit(&m_pool);
            m_pool = av_buffer_pool_init2(total, nullptr, mapBlock, nullptr);
            m_blockSize = total;
        }
        block = m_pool ? av_buffer_pool_get(m_pool) : nullptr;
    }
    if (!block) {
        return AVERROR(ENOMEM);
    }
    // This one reference owns all the planes; dropping it returns the whole picture's memory to
    // the pool.
    frame->buf[0] = block;
    for (int plane = 0; plane < 4; ++plane) {
        frame->data[plane] = sizes[plane] > 0 ? block->data + offsets[plane] : nullptr;
        frame->linesize[plane] = sizes[plane] > 0 ? linesizes[plane] : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

}  // namespace plat::media
