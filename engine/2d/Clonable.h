#pragma once
// What can make a fresh copy of itself: actions (not started) and sprite frames.

namespace lumo2d {

class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

}  // namespace lumo2d
