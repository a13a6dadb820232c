#pragma once
// A view with state (enabled, selected, highlighted) that sends actions to its targets for
// control events. A finger that comes down on it highlights it and sends touch-down; lifting
// inside sends touch-up-inside, outside touch-up-outside; a cancelled touch sends touch-cancel.

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace plat::ui {

// UIControlEvents' bits.
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
};

// UIControlState's bits; normal is 0.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

// UIControlContentVerticalAlignment's values.
enum class ControlContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    using View::View;
    std::string className() const override { return "UIControl"; }

    // Returns an id for removeTarget.
    int addTarget(Action action, unsigned events);
    void removeTarget(int id);
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    unsigned state() const;
    ControlContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment alignment);

    std::shared_ptr<View> hitTest(const Point& point) override;
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;

protected:
    // What a subclass does while tracking a finger, in its own coordinates.
    virtual void beginTracking(const Point&) {}
    virtual void continueTracking(const Point&) {}
    virtual void endTracking(const Point&) {}

private:
    struct Target {
        int id;
        Action action;
        unsigned events;
    };
    std::vector<Target> m_targets;
    int m_nextId = 1;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    ControlContentVerticalAlignment m_verticalAlignment = ControlContentVerticalAlignment::Center;
};

}  // namespace plat::ui
