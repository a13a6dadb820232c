/*
 * Wraps a plain callback in an engine listener registered under the focus listener id, so a test
 * can record each focus change.
 */
#pragma once
// A listener that hears the focus events the director dispatches.

#include "engine/base/EventFocus.h"
#include "engine/base/EventListener.h"
#include "engine/base/EventListenerIds.h"

#include <functional>

namespace lumo2d::ui::testing {

class FocusListener : public EventListener {
public:
    static FocusListener* create(const std::function<void(EventFocus*)>& callback) {
        auto* listener = new FocusListener();
        // The downcast relies on events sent under this id being EventFocus objects.
        listener->init(Type::CUSTOM, EventListenerFocus::LISTENER_ID,
                       [callback](Event* event) { callback(static_cast<EventFocus*>(event)); });
        listener->autorelease();
        return listener;
    }
    FocusListener* clone() override { return nullptr; }
};

}  // namespace lumo2d::ui::testing
