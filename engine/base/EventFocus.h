#pragma once
// Focus moving from one widget to another. The event only carries the two widgets.

#include "engine/base/Event.h"

namespace lumo2d {

namespace ui {
class Widget;
}

class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
        : Event(Type::FOCUS), m_widgetGetFocus(widgetGetFocus), m_widgetLoseFocus(widgetLoseFocus) {}

    ui::Widget* getWidgetGetFocus() const { return m_widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return m_widgetLoseFocus; }

private:
    ui::Widget* m_widgetGetFocus;   // not owned
    ui::Widget* m_widgetLoseFocus;  // not owned
};

}  // namespace lumo2d
