#pragma once
// Eases along a one-dimensional cubic Bezier. The control values are 0 until setBezierParameters,
// which its callers call right after create.

#include "engine/2d/ActionEase.h"

namespace lumo2d {

class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action) { return make<EaseBezierAction>(action); }

    virtual void setBezierParameters(float p0, float p1, float p2, float p3);

    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;  // control values in the opposite order
    void update(float t) override;

private:
    float m_p0 = 0, m_p1 = 0, m_p2 = 0, m_p3 = 0;
};

}  // namespace lumo2d
