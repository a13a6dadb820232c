#pragma once
// An accelerometer sample as an event; the event keeps its own copy of the sample.

#include "engine/base/Acceleration.h"
#include "engine/base/Event.h"

namespace lumo2d {

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), m_acc(acc) {}

    const Acceleration& getAcceleration() const { return m_acc; }

private:
    Acceleration m_acc;
};

}  // namespace lumo2d
