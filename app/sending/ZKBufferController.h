#pragma once
// The latest-frame buffer between the producers of JPEG frames and a consumer that takes one at a
// time. sendData() never blocks: the frame joins at most one other waiting frame (the oldest one
// stays first; of the frames after it only the newest survives). One consumer thread hands the
// first waiting frame to the delegate when it is ready. While it is not ready only the newest
// frame is kept, and the delegate calls delegateDidBecomeReady() when its write ends so that the
// newest picture still goes out.
//
// whenEmpty() lets a producer hand over only what the consumer takes: its block runs once no frame
// waits (taken by the consumer or dropped), counting every frame handed over before the call.
//
// The consumer thread shares the buffer's state and ends on its own once stopped; releasing the
// buffer stops it and drops the waiting frames (and the blocks still waiting for them).

#include "app/sending/ZKBufferControllerDelegate.h"
#include "platform/core/DispatchQueue.h"

#include <functional>
#include <memory>

class ZKBufferController : public std::enable_shared_from_this<ZKBufferController> {
public:
    static std::shared_ptr<ZKBufferController> create();
    ~ZKBufferController();
    ZKBufferController(const ZKBufferController&) = delete;
    ZKBufferController& operator=(const ZKBufferController&) = delete;

    // Starts the consumer thread when none runs; otherwise only clears the stop flag.
    void startConsumerThreads();
    // Hands a frame over on the buffer's hand-over queue and returns at once: frames join the
    // buffer in the order they were handed over.
    void sendData(plat::Data data);
    // Drops every waiting frame.
    void removeAllBuffer();
    // Runs `empty` once, on the hand-over queue or the consumer's thread, when no frame handed over
    // so far waits any more.
    void whenEmpty(std::function<void()> empty);
    // Wakes the consumer for one pass; it then ends if the stop flag is set.
    void stopThreadGracefully();
    // Tells the buffer that the delegate can take a frame again; wakes the consumer if one waits.
    void delegateDidBecomeReady();

    bool stopThread() const;
    void setStopThread(bool stopThread);
    // The frame most recently handed to sendData(), whatever became of it; null before the first.
    std::shared_ptr<const plat::Data> cachePicoImage() const;
    std::weak_ptr<ZKBufferControllerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZKBufferControllerDelegate> delegate);

private:
    ZKBufferController();
    struct State;

    std::shared_ptr<State> m_state;
    plat::DispatchQueue m_consumerQueue{plat::DispatchQueue::serial("ZKBufferController")};
    plat::DispatchQueue m_handOverQueue{plat::DispatchQueue::serial("ZKBufferController.handOver")};
};
