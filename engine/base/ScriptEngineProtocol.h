#pragma once
// What the engine tells an optional script engine: objects dying, node and component life-cycle events,
// touches and keys. This program plugs in no engine, so these hooks only fix the event kinds and layouts.

namespace lumo2d {

class Ref;

inline constexpr int kScriptTypeNone = 0;
inline constexpr int kScriptTypeDirect = 1;   // node events go out unconditionally
inline constexpr int kScriptTypeGuarded = 2;  // node events are skipped while a script calls in

enum ScriptEventType {
    kNodeEvent = 0,
    kScheduleEvent = 3,
    kTouchEvent = 4,
    kTouchesEvent = 5,
    kKeypadEvent = 6,
    kAccelerometerEvent = 7,
    kCustomEvent = 9,
    kComponentEvent = 10,
};

struct ScriptEvent {
    int type;
    void* data;
};

struct SchedulerScriptData {
    int handler;
    float elapse;
    void* node;
};

struct BasicScriptData {
    void* nativeObject;
    void* value;
};

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual int getScriptType() { return kScriptTypeNone; }
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    virtual void removeScriptHandler(int handler) = 0;
    virtual int sendEvent(ScriptEvent* event) = 0;  // non-zero when handled
    virtual void setCalledFromScript(bool callFromScript) = 0;
    virtual bool isCalledFromScript() = 0;
};

}  // namespace lumo2d
