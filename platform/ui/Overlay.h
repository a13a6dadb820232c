#pragma once
// What lies over a window's views and takes the touches first while it shows: the visible action
// sheets, the alert controller presented on top, and the alerts the application shows, back to
// front. Each is a panel of a title, a message, text fields (alerts only) and buttons; an alert is
// centred on the dimmed window (two buttons side by side, otherwise one under another), a sheet
// sits along its bottom edge. An alert shown over a view stands over that view's area only, and
// takes only the touches there. layout() places the parts, for the painter and for the window
// host's clicks alike. The keyboard answers the front one that takes keys: Return taps its
// preferred button (an alert's first button other than cancel, else its cancel button; a sheet has
// none) and Escape its cancel button.

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

class TextField;
class View;

class Overlay {
public:
    enum class Kind { Alert, Sheet };
    struct Button {
        std::string title;
        bool destructive = false;
        std::function<bool()> tap;  // what a tap on it does; false when it was refused
    };
    struct Layout {
        Rect panel;
        double textHeight = 0;  // the title and message block at the panel's top
        std::vector<Rect> fields;
        std::vector<Rect> buttons;
    };

    static constexpr double kAlertWidth = 270;
    static constexpr double kSheetMargin = 8;
    static constexpr double kButtonHeight = 44;
    static constexpr double kFieldHeight = 30;
    static constexpr double kMargin = 16;

    // The overlays of the application's key window, back to front.
    static std::vector<Overlay> visible();

    Kind kind = Kind::Alert;
    std::string title;
    std::string message;
    std::vector<std::shared_ptr<TextField>> fields;
    std::vector<Button> buttons;
    long preferredButton = -1;  // indexes into buttons; -1 for none
    long cancelButton = -1;
    std::optional<Rect> area;  // in window points: the view it stands over; none: the whole window
    std::weak_ptr<View> over;  // that view

    // `window`: the window's area, which an overlay without an area of its own stands over.
    Layout layout(const Rect& window) const;
    Rect areaIn(const Rect& window) const { return area.value_or(window); }
    // Whether keys go to it rather than to the first responder: always for one over the whole
    // window, else while the first responder is none, one of its fields or in the view it holds.
    bool takesKeys() const;
};

}  // namespace plat::ui
