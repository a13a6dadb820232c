#pragma once
// A value that more than one thread reads and writes, with the one lock that guards it. Every
// access goes through a call that takes the lock for its own length: a copy, a replacement, or
// a function that reads or changes the value in place (which must not call out to code that might
// come back to this value).

#include <mutex>
#include <utility>

namespace plat {

template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : m_value(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    T get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(T value) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    // Puts `value` in and gives what was there.
    T exchange(T value) {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::move(value));
    }
    template <typename Function>
    auto with(Function&& function) {
        std::lock_guard lock(m_mutex);
        return function(m_value);
    }
    template <typename Function>
    auto with(Function&& function) const {
        std::lock_guard lock(m_mutex);
        return function(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

}  // namespace plat
