#pragma once
// Dispatch queues: the main queue (served by the main run loop), four global concurrent queues
// (a shared thread pool) and serial queues, each running its blocks one at a time in order.
// `after` runs a block once the delay has passed on plat::Clock. `sync` runs the block while the
// queue is held and returns after it; on the queue the caller is already running on (a serial
// queue, or the main queue from the main thread) it would deadlock and throws ProgrammingError.
//
// A DispatchQueue is a cheap handle; copies name the same queue.

#include <functional>
#include <memory>
#include <string>

namespace plat {

class DispatchQueue {
public:
    enum class Priority { High, Default, Low, Background };

    static DispatchQueue main();
    static DispatchQueue global(Priority priority = Priority::Default);
    static DispatchQueue serial(const std::string& label);

    void async(std::function<void()> block) const;
    void sync(const std::function<void()>& block) const;
    // Runs the block on the calling thread, holding the queue, when it is an idle serial queue;
    // false, without running it, when the queue is busy or not serial. Never waits.
    bool trySync(const std::function<void()>& block) const;
    void after(double delay, std::function<void()> block) const;

    const std::string& label() const;
    bool isMain() const;
    bool operator==(const DispatchQueue& other) const { return m_impl == other.m_impl; }

    // The label of the queue running the caller: "main" on the main thread outside any other
    // queue, "" on a thread that is not running a queue.
    static std::string currentLabel();

    class Impl;

private:
    explicit DispatchQueue(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
    std::shared_ptr<Impl> m_impl;
};

}  // namespace plat
