#pragma once
// A placement rule a widget carries for the layout managers: a margin, and what the kind of rule
// adds. A widget keeps at most one rule per type; each kind of rule is its own class and knows how
// to copy itself.

#include "engine/base/Ref.h"
#include "engine/ui/Margin.h"

namespace lumo2d::ui {

class LayoutParameter : public Ref {
public:
    // A widget without a rule reports NONE; no kind of rule carries it.
    enum class Type : int { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    void setMargin(const Margin& margin) { m_margin = margin; }
    const Margin& getMargin() const { return m_margin; }
    Type getLayoutType() const { return m_layoutParameterType; }

    // A new, autoreleased rule of the same kind with this one's values.
    LayoutParameter* clone();
    // A new, autoreleased rule of the same kind with the values it is made with.
    virtual LayoutParameter* createCloneInstance() = 0;
    // Takes the model's margin; kinds take their own values when the model is of their kind.
    virtual void copyProperties(LayoutParameter* model);

protected:
    explicit LayoutParameter(Type type) : m_layoutParameterType(type) {}

    Margin m_margin;
    Type m_layoutParameterType;
};

}  // namespace lumo2d::ui
