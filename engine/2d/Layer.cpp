/*
 * Connects touch, accelerometer and keyboard events to handler methods on a node sized to the
 * window. Each input has an enable setter that ignores a repeated value, creates or removes one
 * listener, and registers it with the event dispatcher under this node's scene graph priority. The
 * listeners' callbacks capture the layer and forward to its handlers, whose versions here do
 * nothing beyond accepting a new touch. Touch mode and swallowing are read when the touch listener
 * is created, so changing them while touch is on replaces the listener.
 */
#include "engine/2d/Layer.h"

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/Device.h"

namespace lumo2d {

Layer::Layer() {
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

bool Layer::init() {
    // The window size is read once, when init runs.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const {
    return formatString("<Layer | Tag = %d>", m_tag);
}

// The mode picks the listener type: one-by-one callbacks receive a single touch, all-at-once
// callbacks a vector of them. The callbacks hold a plain this pointer, so the listener must not be
// called after the layer is gone.
void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (enabled) {
        // Keeps a second listener from being registered over one that is still held.
        if (m_touchListener != nullptr) {
            return;
        }
        if (m_touchMode == Touch::DispatchMode::ONE_BY_ONE) {
            auto* listener = EventListenerTouchOneByOne::create();
            // Swallowing is passed on in this mode alone; the all-at-once branch does not use the
            // flag.
            listener->setSwallowTouches(m_swallowsTouches);
            listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
            listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
            listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
            listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
            m_touchListener = listener;
        } else {
            auto* listener = EventListenerTouchAllAtOnce::create();
            listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
                onTouchesBegan(touches, event);
            };
            listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
                onTouchesMoved(touches, event);
            };
            listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
                onTouchesEnded(touches, event);
            };
            listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
                onTouchesCancelled(touches, event);
            };
            m_touchListener = listener;
        }
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    } else {
        m_eventDispatcher->removeEventListener(m_touchListener);
        // Clearing the pointer lets the next enable build a fresh listener from the current mode
        // and swallow setting.
        m_touchListener = nullptr;
    }
}

// With touch off, the mode is just stored for the next enable. With touch on, it must be switched
// off and on again, since setTouchEnabled(true) alone would return early on the unchanged flag.
void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (m_touchMode == mode) {
        return;
    }
    m_touchMode = mode;
    if (m_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (m_swallowsTouches == swallowsTouches) {
        return;
    }
    // Stored before the off-and-on cycle, because the new listener copies the flag as it is
    // created.
    m_swallowsTouches = swallowsTouches;
    if (m_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// Switches the device sensor together with the listener. The old listener is removed and its
// pointer cleared before a new one is made, so the layer holds at most one.
void Layer::setAccelerometerEnabled(bool enabled) {
    if (m_accelerometerEnabled == enabled) {
        return;
    }
    m_accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    m_eventDispatcher->removeEventListener(m_accelerationListener);
    m_accelerationListener = nullptr;
    if (enabled) {
        m_accelerationListener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_accelerationListener, this);
    }
}

// Has no effect unless the accelerometer is enabled and the layer is running. The value is not
// stored, so a call made too early has to be repeated later.
void Layer::setAccelerometerInterval(double interval) {
    if (m_accelerometerEnabled && m_running) {
        Device::setAccelerometerInterval(static_cast<float>(interval));
    }
}

// Follows the accelerometer's pattern: drop the old listener, then create one if enabled. Both key
// callbacks are set before the listener is registered.
void Layer::setKeyboardEnabled(bool enabled) {
    if (m_keyboardEnabled == enabled) {
        return;
    }
    m_keyboardEnabled = enabled;
    m_eventDispatcher->removeEventListener(m_keyboardListener);
    m_keyboardListener = nullptr;
    if (enabled) {
        m_keyboardListener = EventListenerKeyboard::create();
        m_keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) {
            onKeyPressed(key, event);
        };
        m_keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
            onKeyReleased(key, event);
        };
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_keyboardListener, this);
    }
}

// The one-by-one listener hands this result back as the answer to a new touch, so a layer accepts
// touches unless a subclass decides otherwise.
bool Layer::onTouchBegan(Touch*, Event*) {
    return true;
}

// The empty bodies let the listeners call any handler without first checking that a subclass
// supplies it.
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

}  // namespace lumo2d
