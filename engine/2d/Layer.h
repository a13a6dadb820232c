#pragma once
// A node that fills the window and can hear touches, accelerometer samples and keys for itself.
// Each kind of input has one listener, registered with scene-graph priority for the layer while
// its switch is on: touches all at once (the default) or one by one, the one-by-one listener
// swallowing the touches it claims unless told not to. The default callbacks claim every single
// touch and otherwise do nothing; subclasses override them. Main thread only.

#include "engine/2d/Node.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/Touch.h"

#include <string>
#include <vector>

namespace lumo2d {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;

class Layer : public Node {
public:
    ~Layer() override;
    std::string getDescription() const override;
    // Content size = the director's window size.
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);

    // Changes while touch is enabled rebuild the listener; otherwise the next enable uses them.
    virtual void setTouchMode(Touch::DispatchMode mode);
    virtual Touch::DispatchMode getTouchMode() const { return m_touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return m_swallowsTouches; }
    virtual bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Reaches the device only while the accelerometer is enabled here and the layer is running.
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const { return m_keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);

    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return m_keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }

protected:
    Layer();

    bool m_touchEnabled = false;
    bool m_accelerometerEnabled = false;
    bool m_keyboardEnabled = false;
    EventListener* m_touchListener = nullptr;                     // held by the event dispatcher
    EventListenerKeyboard* m_keyboardListener = nullptr;          // held by the event dispatcher
    EventListenerAcceleration* m_accelerationListener = nullptr;  // held by the event dispatcher
    Touch::DispatchMode m_touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    bool m_swallowsTouches = true;
};

}  // namespace lumo2d
