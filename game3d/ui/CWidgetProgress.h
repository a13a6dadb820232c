#pragma once
// A bar or a pie that fills up to a value in [0, 1]: the bar from one edge, the pie clockwise or
// counter-clockwise from twelve o'clock. With an image only the filled part of its texture shows;
// without one the fill is drawn in the fill colour. A value change can run over time along the
// progress curve, which may pass the final value on its way.

#include "game3d/core/CTransition.h"
#include "game3d/ui/CWidgetPicture.h"

namespace Hollo3D {

class CShape;

class CWidgetProgress : public CWidgetPicture {
public:
    static constexpr uint32_t kTagProgress = MakeUID("pgs");
    // Directions: the edge a bar fills from, or the turn of the pie; any other fills the whole.
    static constexpr uint32_t FROM_RIGHT = 0;
    static constexpr uint32_t FROM_LEFT = 1;
    static constexpr uint32_t FROM_BOTTOM = 2;
    static constexpr uint32_t FROM_TOP = 3;
    static constexpr uint32_t PIE_CLOCKWISE = 4;
    static constexpr uint32_t PIE_COUNTER_CLOCKWISE = 5;

    explicit CWidgetProgress(CWinUI* owner);

    // The picture copy, the direction, the fill colour and the value.
    CWidget* Clone(uint32_t uid) override;
    // The picture's update, then the progress curve.
    void Update(double dt) override;
    void Draw() override;
    // *PROGRESS_TO: the fill direction.
    bool ReadTag(CIObasic& io, const char* token) override;

    // From the value shown now towards value (unclamped) over seconds; afterwards value, clamped
    // to [0, 1], is shown.
    void AnimateTo(float value, float seconds);
    // The animated value while the curve runs, else the value.
    float GetShownValue() const;
    bool IsAnimating() const { return m_transit.IsRunning(); }

    uint32_t m_nDirection = FROM_LEFT;
    float m_vFillColor[4] = {0.0f, 0.3f, 1.0f, 1.0f};
    CTransition m_transit;
    float m_fStart = 0.0f;
    float m_fTarget = 0.0f;
    float m_fValue = 0.666f;

    // The shapes every progress widget fills: a 4-vertex bar and a 7-vertex pie.
    static CShape& BarShape();
    static CShape& PieShape();
    // Lays the pie of value v over a W x H box into the 7-vertex shape.
    static void BuildPie(CShape& shape, float v, float width, float height, bool counterClockwise);
};

}  // namespace Hollo3D
