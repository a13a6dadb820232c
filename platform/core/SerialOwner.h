#pragma once
// The owner of an object's fields when other threads call into the object: one serial queue. The
// fields are read and written only in blocks run on it (run() waits for its block; post() does
// not), so no field needs a lock of its own. A block calls out to nothing that might come back to
// the object (callbacks, delegates, objects that report to it): they run after it. A block that
// came back anyway would find the queue held and stops with a ProgrammingError instead of
// deadlocking.

#include "platform/core/DispatchQueue.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace plat {

class SerialOwner {
public:
    explicit SerialOwner(const std::string& label) : m_queue(DispatchQueue::serial(label)) {}
    SerialOwner(const SerialOwner&) = delete;
    SerialOwner& operator=(const SerialOwner&) = delete;

    // Runs `access` on the queue, after what was posted before, and gives what it returns.
    template <typename Access>
    auto run(Access&& access) const -> std::invoke_result_t<Access&> {
        using Result = std::invoke_result_t<Access&>;
        if constexpr (std::is_void_v<Result>) {
            m_queue.sync([&access] { access(); });
        } else {
            std::optional<Result> result;
            m_queue.sync([&access, &result] { result.emplace(access()); });
            return std::move(*result);
        }
    }
    // Runs `work` on the queue later.
    void post(std::function<void()> work) const { m_queue.async(std::move(work)); }

    const DispatchQueue& queue() const { return m_queue; }

private:
    const DispatchQueue m_queue;
};

}  // namespace plat
