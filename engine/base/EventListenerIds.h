#pragma once
// Listener ids of event types that have no listener class on this platform: nothing produces
// mouse or game-controller events, and focus events are heard through these ids by the widgets.

#include <string>

namespace lumo2d {

struct EventListenerMouse {
    static inline const std::string LISTENER_ID = "__cc_mouse";
};

struct EventListenerFocus {
    static inline const std::string LISTENER_ID = "__cc_focus_event";
};

struct EventListenerController {
    static inline const std::string LISTENER_ID = "__cc_controller";
};

}  // namespace lumo2d
