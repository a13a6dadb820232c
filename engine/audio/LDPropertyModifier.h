#pragma once
// A fade of one property of a target: the caller drives it with the elapsed fraction, and
// subclasses say which property of which kind of target changes. At a fraction of 1 or more the
// property takes the end value and, when asked, the target is stopped. The modifier keeps its
// target alive; it keeps no time of its own.

#include "engine/audio/LDFloatInterpolator.h"

#include <memory>
#include <typeindex>

class LDPropertyModifier {
public:
    static std::shared_ptr<LDPropertyModifier> create(std::shared_ptr<void> theTarget, tCDInterpolationType type,
                                                      float startVal, float endVal);
    virtual ~LDPropertyModifier() = default;
    LDPropertyModifier(const LDPropertyModifier&) = delete;
    LDPropertyModifier& operator=(const LDPropertyModifier&) = delete;

    void modify(float t);

    float startValue() const { return m_startValue; }
    void setStartValue(float startValue);
    float endValue() const { return m_endValue; }
    void setEndValue(float endValue);
    tCDInterpolationType interpolationType() const { return m_interpolator.interpolationType(); }
    void setInterpolationType(tCDInterpolationType type) { m_interpolator.setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return m_stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { m_stopTargetWhenComplete = stop; }

    // The kind of target the modifier is meant for (not checked).
    virtual std::type_index _allowableType() const { return typeid(void); }

protected:
    LDPropertyModifier(std::shared_ptr<void> theTarget, tCDInterpolationType type, float startVal, float endVal);

    virtual void _setTargetProperty(float) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}

    template <typename T>
    T* target() const {
        return static_cast<T*>(m_target.get());
    }

private:
    LDFloatInterpolator m_interpolator;
    float m_startValue;
    float m_endValue;
    std::shared_ptr<void> m_target;
    bool m_stopTargetWhenComplete = false;
};

// A modifier of one property of targets of one class, read, written and stopped through the
// target's member functions.
template <typename Target, auto Get, auto Set, auto Stop>
class LDTargetPropertyModifier : public LDPropertyModifier {
public:
    static std::shared_ptr<LDTargetPropertyModifier> create(std::shared_ptr<Target> theTarget,
                                                            tCDInterpolationType type, float startVal, float endVal) {
        return std::shared_ptr<LDTargetPropertyModifier>(
            new LDTargetPropertyModifier(std::move(theTarget), type, startVal, endVal));
    }

    std::type_index _allowableType() const override { return typeid(Target); }

protected:
    void _setTargetProperty(float value) override {
        if (Target* theTarget = target<Target>()) {
            (theTarget->*Set)(value);
        }
    }
    float _getTargetProperty() override {
        Target* theTarget = target<Target>();
        return theTarget ? (theTarget->*Get)() : 0.0f;
    }
    void _stopTarget() override {
        if (Target* theTarget = target<Target>()) {
            (theTarget->*Stop)();
        }
    }

private:
    LDTargetPropertyModifier(std::shared_ptr<Target> theTarget, tCDInterpolationType type, float startVal, float endVal)
        : LDPropertyModifier(std::move(theTarget), type, startVal, endVal) {}
};
