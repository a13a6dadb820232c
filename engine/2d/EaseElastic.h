#pragma once
// The base of the elastic eases: an ease with a period (0.3 unless given).

#include "engine/2d/ActionEase.h"

namespace lumo2d {

class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return m_period; }
    void setPeriod(float period) { m_period = period; }
    void copyEaseParameters(const EaseElastic& other) { m_period = other.m_period; }

protected:
    float m_period = 0.3f;
};

}  // namespace lumo2d
