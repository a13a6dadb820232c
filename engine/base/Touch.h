#pragma once
// One finger, as the GL view reports it: points in view coordinates (origin top left, y down).
// setTouchInfo is the only way a touch changes; the start point is the first point it was given.

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

#include <cstdint>

namespace lumo2d {

class Touch : public Ref {
public:
    // How a layer hears touches: all at once, or one by one.
    enum class DispatchMode : int32_t { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

    Touch() = default;

    void setTouchInfo(int id, float x, float y);

    int getID() const { return m_id; }
    Vec2 getLocationInView() const { return m_point; }
    Vec2 getPreviousLocationInView() const { return m_prevPoint; }
    Vec2 getStartLocationInView() const { return m_startPoint; }
    // The same points in GL coordinates (origin bottom left), through the shared director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;

private:
    int m_id = 0;
    bool m_startPointCaptured = false;
    Vec2 m_startPoint;
    Vec2 m_point;
    Vec2 m_prevPoint;
};

}  // namespace lumo2d
