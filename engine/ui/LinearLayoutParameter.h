#pragma once
// The rule of a widget in a column or a row: a margin and the side (or centre) it keeps to across
// the running direction.

#include "engine/ui/LayoutParameter.h"

namespace lumo2d::ui {

class LinearLayoutParameter : public LayoutParameter {
public:
    // LEFT, RIGHT and CENTER_HORIZONTAL act in a column; TOP, BOTTOM and CENTER_VERTICAL in a row;
    // any other value keeps to the left of a column and the top of a row.
    enum class LinearGravity : int {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { m_linearGravity = gravity; }
    LinearGravity getGravity() const { return m_linearGravity; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

private:
    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}

    LinearGravity m_linearGravity = LinearGravity::NONE;
};

}  // namespace lumo2d::ui
