#pragma once
// Hears the custom events of one name; its listener id is that name.

#include "engine/base/EventCustom.h"
#include "engine/base/EventListener.h"

#include <functional>

namespace lumo2d {

class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);

    EventListenerCustom() = default;
    bool init(const ListenerID& listenerId, const Callback& callback);
    bool checkAvailable() override;
    EventListenerCustom* clone() override;

private:
    Callback m_onCustomEvent;
};

}  // namespace lumo2d
