#pragma once
// What a layout manager asks of an element it places: the placement rule in use, or null.

namespace lumo2d::ui {

class LayoutParameter;

class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

}  // namespace lumo2d::ui
