#pragma once
// One process-wide instance, made on first use. Tests replace it (a new home, a new config file);
// a replaced instance stays alive until exit, since other threads may still hold a reference to it.

#include <memory>
#include <mutex>
#include <vector>

namespace plat {

template <class T>
class ReplaceableShared {
public:
    template <class Make>
    T& get(Make&& make) {
        std::lock_guard lock(m_mutex);
        if (!m_current) {
            m_current = make();
        }
        return *m_current;
    }

    // The next get() makes a new instance.
    void replace() {
        std::lock_guard lock(m_mutex);
        if (m_current) {
            m_replaced.push_back(std::move(m_current));
        }
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<T> m_current;
    std::vector<std::unique_ptr<T>> m_replaced;
};

}  // namespace plat
