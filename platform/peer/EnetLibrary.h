#pragma once
// ENet keeps process-wide state (its start-up and its clock), so every call into it, from any
// peer or thread, runs inside one Scope. While a scope is held ENet's clock reads plat::Clock in
// milliseconds, so its retransmissions, pings and time-outs follow a manual clock in tests like
// everything else. ENet's clock never goes back: the real time that passes inside ENet's calls
// carries over, since ENet drops acknowledgements of commands it seems to send in the future.

#include <cstdint>
#include <mutex>

namespace plat::peer {

class EnetLibrary {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(Scope&&) = default;
        Scope& operator=(Scope&&) = delete;

        // Lets other threads in for a while.
        void unlock();
        void lock();

    private:
        std::unique_lock<std::mutex> m_lock;
    };

    // Starts ENet on first use; false when it cannot start (then nothing may call it).
    static bool available();
    static Scope enter() { return Scope(); }
};

}  // namespace plat::peer
