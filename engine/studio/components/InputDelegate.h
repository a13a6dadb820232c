#pragma once
// Touch, accelerometer and keypad switches for a scene component. Each switch registers or removes
// one listener with the director's event dispatcher (which holds it) and changes nothing when the
// value is already set. A one-by-one touch listener swallows, and onTouchBegan claims every touch,
// so a delegate in that mode hides touches from listeners after it. Destruction removes the three
// listeners and switches the device accelerometer off only if this delegate switched it on.

#include "engine/base/EventKeyboard.h"

#include <vector>

namespace lumo2d {
class Acceleration;
class Event;
class EventListener;
class Touch;
}  // namespace lumo2d

namespace lumostudio {

class InputDelegate {
public:
    InputDelegate() = default;
    virtual ~InputDelegate();
    InputDelegate(const InputDelegate&) = delete;
    InputDelegate& operator=(const InputDelegate&) = delete;

    virtual bool isTouchEnabled() const { return m_touchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return m_keypadEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    // 0 all touches at once; any other value one by one.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return m_touchMode; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return m_touchPriority; }

    virtual void onAcceleration(lumo2d::Acceleration*, lumo2d::Event*) {}
    virtual void onKeyPressed(lumo2d::EventKeyboard::KeyCode, lumo2d::Event*) {}
    virtual void onKeyReleased(lumo2d::EventKeyboard::KeyCode, lumo2d::Event*) {}
    virtual bool onTouchBegan(lumo2d::Touch*, lumo2d::Event*) { return true; }
    virtual void onTouchMoved(lumo2d::Touch*, lumo2d::Event*) {}
    virtual void onTouchEnded(lumo2d::Touch*, lumo2d::Event*) {}
    virtual void onTouchCancelled(lumo2d::Touch*, lumo2d::Event*) {}
    virtual void onTouchesBegan(const std::vector<lumo2d::Touch*>&, lumo2d::Event*) {}
    virtual void onTouchesMoved(const std::vector<lumo2d::Touch*>&, lumo2d::Event*) {}
    virtual void onTouchesEnded(const std::vector<lumo2d::Touch*>&, lumo2d::Event*) {}
    virtual void onTouchesCancelled(const std::vector<lumo2d::Touch*>&, lumo2d::Event*) {}

    // Tests read the registered listeners.
    lumo2d::EventListener* touchListener() const { return m_touchListener; }

private:
    static void removeListener(lumo2d::EventListener*& listener);
    void changeTouchSetting(int& setting, int value);

    bool m_touchEnabled = false;
    lumo2d::EventListener* m_touchListener = nullptr;  // held by the dispatcher
    bool m_accelerometerEnabled = false;
    lumo2d::EventListener* m_accelerometerListener = nullptr;
    bool m_keypadEnabled = false;
    lumo2d::EventListener* m_keyboardListener = nullptr;
    int m_touchPriority = -1;
    int m_touchMode = 0;
    bool m_switchedAccelerometerOn = false;  // the device accelerometer is on because of this delegate
};

}  // namespace lumostudio
