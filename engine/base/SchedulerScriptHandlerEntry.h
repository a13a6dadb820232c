#pragma once
// A script engine's scheduled handler: a timer with paused and marked-for-deletion flags. Nothing in
// this program makes one; the scheduler keeps the list for an engine plugged in later.

#include "engine/base/Timer.h"

namespace lumo2d {

class SchedulerScriptHandlerEntry : public Ref {
public:
    SchedulerScriptHandlerEntry(Timer* timer, bool paused) : m_timer(timer), m_paused(paused) { m_timer->retain(); }
    ~SchedulerScriptHandlerEntry() override { m_timer->release(); }

    Timer* getTimer() const { return m_timer; }
    bool isPaused() const { return m_paused; }
    bool isMarkedForDeletion() const { return m_markedForDeletion; }
    void markedForDeletion() { m_markedForDeletion = true; }

private:
    Timer* m_timer;
    bool m_paused;
    bool m_markedForDeletion = false;
};

}  // namespace lumo2d
