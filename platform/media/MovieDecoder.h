#pragma once
// Decodes the first video stream of a movie on a thread of its own, into a queue of at most three
// frames. A frame's picture becomes a premultiplied BGRA image when first asked for. While the queue
// is full and no caller waits for frames (the thread is ahead of its reader), and once the movie
// ended with none waiting, the thread converts the queued frames not converted yet, front first, so
// that they are ready when shown; a reader converting for itself meanwhile keeps the scaler, and
// when it lets go the thread converts only if it is still ahead. A frame popped before anyone asked
// for its image is not converted: a conversion under way stops at its next band of rows once the
// frame's last copy is gone. Frame threads: one a core, less one for the reader.
// A file opens with the "file" protocol only, a stream with "http,https,tcp,tls", so a playlist
// cannot reach elsewhere. A movie that does not open or decode, a frame over 8192 pixels a side or
// one of a pixel format that does not convert ends the queue as failed. The thread may block in a
// socket, so it does not count as busy for a manual clock: callers wait on the queue. Pictures
// decode into MoviePictureMemory's blocks.

#include "platform/core/Thread.h"
#include "platform/media/MoviePicture.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace plat::media {

struct MovieFrame {
    double time = 0;      // seconds from the start of the movie
    double duration = 0;  // how long it stays on screen
    MoviePicture image;
};

class MovieDecoder {
public:
    enum class Source { File, Stream };
    static constexpr size_t kQueueLength = 3;
    static constexpr int kMaxSide = 8192;
    static constexpr int kMaxFrameThreads = 16;

    // Starts decoding at once, from `startTime` seconds on.
    MovieDecoder(std::string url, Source source, double startTime = 0);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // The oldest queued frame, or nothing.
    std::optional<MovieFrame> front() const;
    void popFront();
    // True once no more frames will be queued (frames may still wait in the queue).
    bool ended() const;
    // True when the movie ended by an error rather than at its end.
    bool failed() const;
    // Waits up to `seconds` of real time until the queue is full or the decoder ended. The decoder
    // wakes waiters only then, so a reader that takes every queued frame at once wakes once a queue.
    bool waitForFrames(double seconds) const;

private:
    void decode(const std::string& url, Source source, double startTime);
    // Queues a frame, waiting for room; false once asked to quit.
    bool push(MovieFrame frame);
    void finish(bool failed);
    // Converts the first queued frame not converted yet, with `lock` let go meanwhile, unless this
    // thread is no longer ahead by the time the scaler is free; false when there is none.
    bool convertNext(std::unique_lock<std::mutex>& lock);
    // Ahead of the reader: none waits for frames (one that does takes them at once), and the queue
    // is full or the movie ended. Under m_lock.
    bool ahead() const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_filled;  // the queue became full, or the decoder ended
    std::condition_variable m_room;            // the full queue lost a frame, or the decoder quits
    std::deque<MovieFrame> m_frames;
    bool m_ended = false;
    bool m_failed = false;
    bool m_quit = false;
    mutable int m_waiting = 0;             // callers in waitForFrames
    std::atomic<bool> m_stopping = false;  // m_quit, for ffmpeg's interrupt check
    Thread m_thread;
};

}  // namespace plat::media
