#pragma once
// Runs everything that happens over time, once per frame from the director: per-frame callbacks in
// priority order (INT_MIN for the action manager, then negative, zero, positive; equal priorities in
// the order added), interval timers on Ref targets, and functions other threads queue for the main
// thread. Targets are not retained: unschedule a target before it dies. Removal from inside a callback
// is safe: what is removed stops running at once and is freed after the walk.

#include "engine/base/Ref.h"
#include "engine/base/SchedulerScriptHandlerEntry.h"
#include "engine/base/TimerTargetSelector.h"
#include "engine/base/Vector.h"

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <vector>

namespace lumo2d {

struct SchedulerUpdateEntry;
struct SchedulerUpdateHashEntry;
struct SchedulerTimerHashEntry;

class Scheduler : public Ref {
public:
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Interval timers. Scheduling a selector the target already has changes only its interval.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);

    // Per-frame callbacks, one per target. Inside a tick a re-schedule keeps the old priority.
    void schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority, bool paused);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // The only call allowed from other threads; the function runs at the end of the next tick.
    void performFunctionInMainThread(const std::function<void()>& function);

    void update(float dt);

private:
    void appendIn(SchedulerUpdateEntry** list, const std::function<void(float)>& callback, void* target, bool paused);
    void priorityIn(SchedulerUpdateEntry** list, const std::function<void(float)>& callback, void* target, int priority,
                    bool paused);
    void addUpdateHashEntry(SchedulerUpdateEntry** list, SchedulerUpdateEntry* entry, void* target);
    void removeUpdateFromHash(SchedulerUpdateEntry* entry);
    void removeHashElement(SchedulerTimerHashEntry* element);
    void setTargetPaused(void* target, bool paused);
    void unscheduleUpdatesWithMinPriority(SchedulerUpdateEntry* list, int minPriority);
    void removeMarkedUpdates(SchedulerUpdateEntry* list);
    void runUpdates(SchedulerUpdateEntry* list, float dt);
    void runTimers(float dt);
    void runScriptHandlers(float dt);
    void runFunctionsToPerform();

    float m_timeScale = 1.0f;
    SchedulerUpdateEntry* m_updatesNegList = nullptr;
    SchedulerUpdateEntry* m_updates0List = nullptr;
    SchedulerUpdateEntry* m_updatesPosList = nullptr;
    SchedulerUpdateHashEntry* m_hashForUpdates = nullptr;
    SchedulerTimerHashEntry* m_hashForTimers = nullptr;
    SchedulerTimerHashEntry* m_currentTarget = nullptr;
    bool m_currentTargetSalvaged = false;
    bool m_updateHashLocked = false;  // while the tick walks the lists
    Vector<SchedulerScriptHandlerEntry*> m_scriptHandlerEntries;

    std::vector<std::function<void()>> m_functionsToPerform;  // guarded by m_performMutex
    std::vector<std::function<void()>> m_functionsRunning;    // main thread: the batch being run
    std::atomic<bool> m_hasFunctionsToPerform{false};         // written under the mutex, read without
    std::mutex m_performMutex;
};

}  // namespace lumo2d
