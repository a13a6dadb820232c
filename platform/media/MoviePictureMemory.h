#pragma once
// Memory for a video decoder's pictures: each picture one block, from a pool of blocks that the
// system may back with huge pages. A decoder reads its reference pictures all over; on small
// pages most of those reads miss the processor's address cache. Pictures a block would not suit
// (palettes, hardware frames, decoders that take no outside memory) keep libavcodec's own. The
// pool goes once its last block is back, so pictures may outlive this object and the decoder.

#include <cstddef>
#include <mutex>

struct AVBufferPool;
struct AVCodecContext;
struct AVFrame;

namespace plat::media {

class MoviePictureMemory {
public:
    MoviePictureMemory() = default;
    ~MoviePictureMemory();
    MoviePictureMemory(const MoviePictureMemory&) = delete;
    MoviePictureMemory& operator=(const MoviePictureMemory&) = delete;

    // Makes `context` (not opened yet) take its pictures from here; this outlives its decoding.
    void serve(AVCodecContext* context);

private:
    static int getBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    int fill(AVCodecContext* context, AVFrame* frame, int flags);

    std::mutex m_lock;  // frame threads ask one at a time, from threads of their own
    AVBufferPool* m_pool = nullptr;
    size_t m_blockSize = 0;
};

}  // namespace plat::media
