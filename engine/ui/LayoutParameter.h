#pragma once
// A placement rule a widget carries for the layout managers. A widget keeps at most one rule per
// type; each kind of rule is its own class and knows how to copy itself.

#include "engine/base/Ref.h"

namespace lumo2d::ui {

class LayoutParameter : public Ref {
public:
    enum class Type : int { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    Type getLayoutType() const { return m_layoutParameterType; }

    // A new, autoreleased rule of the same kind with this one's values.
    LayoutParameter* clone();

protected:
    explicit LayoutParameter(Type type) : m_layoutParameterType(type) {}

    // A new, autoreleased, empty rule of the same kind.
    virtual LayoutParameter* createCloneInstance() = 0;
    virtual void copyProperties(LayoutParameter* model);

    Type m_layoutParameterType;
};

}  // namespace lumo2d::ui
