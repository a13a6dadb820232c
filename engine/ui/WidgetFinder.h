#pragma once
// Finds the widget an action-timeline node drives, by its action tag.

namespace lumo2d::ui {

class Widget;

class WidgetFinder {
public:
    // The root when it carries the tag, else the first match among its descendants, depth first
    // in child order, entering widgets only; null for a null root or no match.
    static Widget* findByActionTag(Widget* root, int tag);
};

}  // namespace lumo2d::ui
