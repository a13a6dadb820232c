/*
 * Connects the director's event dispatcher to the virtual input handlers that a component
 * overrides. Each switch keeps a flag and a listener pointer in step: turning it on creates a
 * listener whose callbacks forward to this object, and turning it off removes the listener and
 * clears the pointer. Changing the touch mode or priority goes through the touch switch again,
 * because both are applied only when the listener is made.
 */
#include "engine/studio/components/InputDelegate.h"

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/platform/Device.h"

namespace lumostudio {

namespace {

lumo2d::EventDispatcher* inputDelegateDispatcher() {
    return lumo2d::Director::getInstance()->getEventDispatcher();
}

}  // namespace

// The callbacks capture this, so the listeners have to leave the dispatcher before the object is
// gone.
InputDelegate::~InputDelegate() {
    removeListener(m_touchListener);
    removeListener(m_keyboardListener);
    removeListener(m_accelerometerListener);
    if (m_switchedAccelerometerOn) {
        lumo2d::Device::setAccelerometerEnabled(false);
    }
}

// Takes the pointer by reference so that the member itself becomes null; a second call, or a call
// for a switch that was never on, then does nothing.
void InputDelegate::removeListener(lumo2d::EventListener*& listener) {
    if (listener != nullptr) {
        inputDelegateDispatcher()->removeEventListener(listener);
        listener = nullptr;
    }
}

void InputDelegate::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (!enabled) {
        removeListener(m_touchListener);
        return;
    }
    // The mode decides which kind of listener is made, and so which handlers run: the onTouch ones
    // for a single touch, or the onTouches ones for a batch.
    if (m_touchMode != 0) {
        auto* listener = lumo2d::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](lumo2d::Touch* touch, lumo2d::Event* event) {
            return onTouchBegan(touch, event);
        };
        listener->onTouchMoved = [this](lumo2d::Touch* touch, lumo2d::Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](lumo2d::Touch* touch, lumo2d::Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](lumo2d::Touch* touch, lumo2d::Event* event) {
            onTouchCancelled(touch, event);
        };
        m_touchListener = listener;
    } else {
        auto* listener = lumo2d::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<lumo2d::Touch*>& touches, lumo2d::Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<lumo2d::Touch*>& touches, lumo2d::Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<lumo2d::Touch*>& touches, lumo2d::Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<lumo2d::Touch*>& touches, lumo2d::Event* event) {
            onTouchesCancelled(touches, event);
        };
        m_touchListener = listener;
    }
    inputDelegateDispatcher()->addEventListenerWithFixedPriority(m_touchListener, m_touchPriority);
}

void InputDelegate::setAccelerometerEnabled(bool enabled) {
    if (m_accelerometerEnabled == enabled) {
        return;
    }
    m_accelerometerEnabled = enabled;
    removeListener(m_accelerometerListener);
    // The accelerometer belongs to the device, not to this delegate, so the flag set next records
    // who turned it on and lets the destructor leave it alone otherwise.
    lumo2d::Device::setAccelerometerEnabled(enabled);
    m_switchedAccelerometerOn = enabled;
    if (enabled) {
        m_accelerometerListener = lumo2d::EventListenerAcceleration::create(
            [this](lumo2d::Acceleration* acceleration, lumo2d::Event* event) { onAcceleration(acceleration, event); });
        inputDelegateDispatcher()->addEventListenerWithFixedPriority(m_accelerometerListener, -1);
    }
}

void InputDelegate::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) {
        return;
    }
    m_keypadEnabled = enabled;
    removeListener(m_keyboardListener);
    if (enabled) {
        auto* listener = lumo2d::EventListenerKeyboard::create();
        listener->onKeyPressed = [this](lumo2d::EventKeyboard::KeyCode key, lumo2d::Event* event) {
            onKeyPressed(key, event);
        };
        listener->onKeyReleased = [this](lumo2d::EventKeyboard::KeyCode key, lumo2d::Event* event) {
            onKeyReleased(key, event);
        };
        m_keyboardListener = listener;
        inputDelegateDispatcher()->addEventListenerWithFixedPriority(m_keyboardListener, -1);
    }
}

void InputDelegate::setTouchMode(int mode) {
    changeTouchSetting(m_touchMode, mode);
}

void InputDelegate::setTouchPriority(int priority) {
    changeTouchSetting(m_touchPriority, priority);
}

// Both setters pass their own member by reference. While touch is off the value is only stored,
// and the next setTouchEnabled(true) picks it up.
void InputDelegate::changeTouchSetting(int& setting, int value) {
    if (setting == value) {
        return;
    }
    setting = value;
    if (m_touchEnabled) {  // the listener is made again with the new setting
        // Switching off first is necessary, as setTouchEnabled(true) returns at once when touch is
        // already on. Going from mode 0 to 1, the first call removes the all-at-once listener and
        // the second registers a one-by-one listener.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

}  // namespace lumostudio
