#pragma once
// The time-out of a connection's front write on plat::Clock, and the one check armed for it: a
// check that fires re-arms for the deadline of the write then in front, so one check at a time
// serves all writes. Not thread-safe: its owner guards it and arms the checks. Internal to
// platform/net.

#include <cstdint>
#include <optional>

namespace plat::net::detail {

class WriteDeadline {
public:
    // A check to arm: the deadline it is for and the seconds until it.
    struct Check {
        double at = 0;
        double delay = 0;
    };

    // The front write fails `timeout` seconds from now (never for a negative one). Gives the check
    // to arm unless one of connection `generation` comes early enough.
    std::optional<Check> set(double timeout, uint64_t generation);
    void clear() { m_deadline.reset(); }
    // A check is armed for connection `generation`.
    void armed(const Check& check, uint64_t generation);

    // The check armed for `armedFor` fired while `writing`: whether the front write is past its
    // deadline, or else the check to arm for it, if any.
    struct Fired {
        bool expired = false;
        std::optional<Check> again;
    };
    Fired fired(double armedFor, bool writing);

private:
    std::optional<double> m_deadline;  // Clock time the front write fails at
    std::optional<double> m_checkAt;
    uint64_t m_checkGeneration = 0;
};

}  // namespace plat::net::detail
