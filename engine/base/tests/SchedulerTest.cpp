#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

using CallLog = std::vector<std::string>;

// A target whose timers and update write "<name>.<what> <time>" to a shared log, and can run an action.
class Probe : public Ref {
public:
    Probe(CallLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}

    void tick(float t) { record("tick", t); }
    void tock(float t) { record("tock", t); }
    void tack(float t) { record("tack", t); }
    void update(float t) { record("update", t); }

    std::function<void()> onTick;

    static SEL_SCHEDULE tickSelector() { return static_cast<SEL_SCHEDULE>(&Probe::tick); }
    static SEL_SCHEDULE tockSelector() { return static_cast<SEL_SCHEDULE>(&Probe::tock); }
    static SEL_SCHEDULE tackSelector() { return static_cast<SEL_SCHEDULE>(&Probe::tack); }

private:
    void record(const char* what, float t) {
        m_log->push_back(m_name + "." + what + " " + std::to_string(t).substr(0, 4));
        if (std::string(what) == "tick" && onTick) {
            onTick();
        }
    }

    CallLog* m_log;
    std::string m_name;
};

class SchedulerTest : public ::testing::Test {
protected:
    // Runs one tick and returns what it logged.
    CallLog tick(float dt) {
        log.clear();
        scheduler.update(dt);
        return log;
    }

    CallLog log;
    Scheduler scheduler;
    Probe a{&log, "a"};
    Probe b{&log, "b"};
    Probe c{&log, "c"};
};

// The interval, repeat and delay rules, tick by tick.
TEST_F(SchedulerTest, TimersFireByIntervalRepeatAndDelay) {
    struct Row {
        const char* what;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<float> dts;
        std::vector<std::string> fired;  // per tick: what fired, "" for nothing
    };
    const Row rows[] = {
        {"every frame forever", 0, kRepeatForever, 0, {0.1f, 0.2f, 0.3f}, {"", "a.tick 0.20", "a.tick 0.30"}},
        {"1 s, repeat 2", 1, 2, 0, {1, 1, 1, 1, 1, 1}, {"", "a.tick 1.00", "a.tick 1.00", "a.tick 1.00", "", ""}},
        {"surplus over the interval is dropped",
         1,
         kRepeatForever,
         0,
         {1, 1.5f, 0.75f, 0.5f},
         {"", "a.tick 1.50", "", "a.tick 1.25"}},
        {"delay 0.5, then 1 s from the remainder",
         1,
         2,
         0.5f,
         {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f},
         {"", "a.tick 0.75", "a.tick 1.00", "", "a.tick 1.50", "", ""}},
        {"delay then forever",
         1,
         kRepeatForever,
         0.5f,
         {0.5f, 0.5f, 0.5f, 0.5f},
         {"", "a.tick 0.50", "", "a.tick 1.00"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scheduler.schedule(Probe::tickSelector(), &a, row.interval, row.repeat, row.delay, false);
        for (size_t i = 0; i < row.dts.size(); ++i) {
            const CallLog fired = tick(row.dts[i]);
            EXPECT_EQ(fired, row.fired[i].empty() ? CallLog{} : CallLog{row.fired[i]}) << "tick " << i + 1;
        }
        scheduler.unscheduleAll();
    }
}

// Scheduling an existing selector again changes its interval and nothing else.
TEST_F(SchedulerTest, RescheduleChangesOnlyTheInterval) {
    scheduler.schedule(Probe::tickSelector(), &a, 1, 1, 0, false);
    tick(0.5f);
    tick(0.5f);
    scheduler.schedule(Probe::tickSelector(), &a, 0.75f, kRepeatForever, 5, true);
    EXPECT_EQ(tick(0.25f), CallLog{"a.tick 0.75"});  // not paused, no delay
    EXPECT_EQ(tick(0.75f), CallLog{"a.tick 0.75"});  // second and last of repeat 1
    EXPECT_EQ(tick(0.75f), CallLog{});
}

// A timer removed from its own callback finishes it; the target's next timer still fires in that tick.
TEST_F(SchedulerTest, TimerUnschedulingItselfDoesNotSkipTheNext) {
    scheduler.schedule(Probe::tickSelector(), &a, 0, false);
    scheduler.schedule(Probe::tockSelector(), &a, 0, false);
    a.onTick = [this] { scheduler.unschedule(Probe::tickSelector(), &a); };
    tick(0.5f);
    EXPECT_EQ(tick(0.5f), (CallLog{"a.tick 0.50", "a.tock 0.50"}));
    EXPECT_EQ(tick(0.5f), CallLog{"a.tock 0.50"});

    // The last timer of a target removing itself takes the target's entry with it.
    a.onTick = [this] { scheduler.unschedule(Probe::tickSelector(), &a); };
    scheduler.unschedule(Probe::tockSelector(), &a);
    scheduler.schedule(Probe::tickSelector(), &a, 0, false);
    scheduler.schedule(Probe::tickSelector(), &b, 0, false);
    tick(0.5f);
    EXPECT_EQ(tick(0.5f), (CallLog{"a.tick 0.50", "b.tick 0.50"}));
    EXPECT_EQ(tick(0.5f), CallLog{"b.tick 0.50"});
}

// Removing everything of the running target from a callback stops the rest of it at once.
TEST_F(SchedulerTest, UnscheduleAllForTargetFromItsOwnCallback) {
    scheduler.scheduleUpdate(&a, 0, false);
    scheduler.schedule(Probe::tockSelector(), &a, 0, false);
    scheduler.schedule(Probe::tickSelector(), &a, 0, false);
    scheduler.schedule(Probe::tackSelector(), &a, 0, false);
    scheduler.schedule(Probe::tickSelector(), &b, 0, false);
    a.onTick = [this] { scheduler.unscheduleAllForTarget(&a); };
    tick(0.25f);
    EXPECT_EQ(tick(0.25f), (CallLog{"a.update 0.25", "a.tock 0.25", "a.tick 0.25", "b.tick 0.25"}));
    EXPECT_EQ(tick(0.25f), CallLog{"b.tick 0.25"});
}

// Per-frame callbacks run by priority, equal priorities in the order they were added.
TEST_F(SchedulerTest, PerFrameCallbacksRunInPriorityOrder) {
    Probe d{&log, "d"}, e{&log, "e"}, f{&log, "f"};
    scheduler.scheduleUpdate(&a, 1, false);
    scheduler.scheduleUpdate(&b, 0, false);
    scheduler.scheduleUpdate(&c, -1, false);
    scheduler.scheduleUpdate(&d, INT_MIN, false);
    scheduler.scheduleUpdate(&e, -1, false);
    scheduler.scheduleUpdate(&f, 0, false);
    EXPECT_EQ(tick(0.5f), (CallLog{"d.update 0.50", "c.update 0.50", "e.update 0.50", "b.update 0.50", "f.update 0.50",
                                   "a.update 0.50"}));

    scheduler.unscheduleAllWithMinPriority(0);
    EXPECT_EQ(tick(0.5f), (CallLog{"d.update 0.50", "c.update 0.50", "e.update 0.50"}));
    scheduler.unscheduleAllWithMinPriority(-1);
    EXPECT_EQ(tick(0.5f), CallLog{"d.update 0.50"});
}

// A new priority waits for the end of the tick; outside a tick the entry moves behind its new equals.
TEST_F(SchedulerTest, ReschedulingWithNewPriority) {
    Probe d{&log, "d"};
    scheduler.scheduleUpdate(&a, 1, false);
    scheduler.scheduleUpdate(&b, 2, false);
    scheduler.schedulePerFrame([this](float) { scheduler.scheduleUpdate(&b, 0, false); }, &d, -1, false);
    tick(0.5f);
    scheduler.unscheduleUpdate(&d);
    EXPECT_EQ(tick(0.5f), (CallLog{"a.update 0.50", "b.update 0.50"}));

    scheduler.scheduleUpdate(&a, 2, false);
    EXPECT_EQ(tick(0.5f), (CallLog{"b.update 0.50", "a.update 0.50"}));

    // Not first of its list: the same priority still goes behind its equals.
    scheduler.scheduleUpdate(&c, 2, false);
    scheduler.scheduleUpdate(&d, 1, false);
    scheduler.scheduleUpdate(&b, 2, false);
    EXPECT_EQ(tick(0.5f), (CallLog{"d.update 0.50", "a.update 0.50", "c.update 0.50", "b.update 0.50"}));
}

// An update removed by another target's callback does not run later in the tick and is gone after it.
TEST_F(SchedulerTest, UpdateUnscheduledFromAnotherCallback) {
    Probe d{&log, "d"};
    scheduler.schedulePerFrame([this](float) { scheduler.unscheduleUpdate(&b); }, &d, -1, false);
    scheduler.scheduleUpdate(&b, 0, false);
    scheduler.scheduleUpdate(&c, 0, false);
    EXPECT_EQ(tick(0.5f), CallLog{"c.update 0.50"});

    // Gone, not just marked: scheduling it again puts it behind c instead of reviving it in place.
    scheduler.unscheduleUpdate(&d);
    scheduler.scheduleUpdate(&b, 0, false);
    EXPECT_EQ(tick(0.5f), (CallLog{"c.update 0.50", "b.update 0.50"}));

    // A timer can do the same to an update that already ran in this tick.
    scheduler.schedule(Probe::tickSelector(), &a, 0, false);
    a.onTick = [this] { scheduler.unscheduleUpdate(&c); };
    tick(0.5f);  // starts the timer
    EXPECT_EQ(tick(0.5f), (CallLog{"c.update 0.50", "b.update 0.50", "a.tick 0.50"}));
    EXPECT_EQ(tick(0.5f), (CallLog{"b.update 0.50", "a.tick 0.50"}));
}

// Pausing a target stops its timers and its update; resuming starts both again.
TEST_F(SchedulerTest, PauseAndResumeCoverTimersAndUpdate) {
    scheduler.scheduleUpdate(&a, 0, false);
    scheduler.schedule(Probe::tickSelector(), &a, 0, false);
    scheduler.scheduleUpdate(&b, 0, false);
    tick(0.5f);
    scheduler.pauseTarget(&a);
    EXPECT_EQ(tick(0.5f), CallLog{"b.update 0.50"});
    scheduler.resumeTarget(&a);
    scheduler.resumeTarget(&c);  // no entries: nothing happens
    EXPECT_EQ(tick(0.5f), (CallLog{"a.update 0.50", "b.update 0.50", "a.tick 0.50"}));

    // A target scheduled paused starts paused.
    scheduler.schedule(Probe::tickSelector(), &c, 0, true);
    tick(0.5f);
    EXPECT_EQ(tick(0.5f), (CallLog{"a.update 0.50", "b.update 0.50", "a.tick 0.50"}));
}

// Queued functions run at the end of the tick, after the timers; what they queue waits a tick.
TEST_F(SchedulerTest, QueuedFunctionsRunAtTheEndOfTheTick) {
    scheduler.scheduleUpdate(&a, 0, false);
    scheduler.performFunctionInMainThread([this] {
        log.push_back("first");
        scheduler.performFunctionInMainThread([this] { log.push_back("later"); });
    });
    EXPECT_EQ(tick(0.5f), (CallLog{"a.update 0.50", "first"}));
    EXPECT_EQ(tick(0.5f), (CallLog{"a.update 0.50", "later"}));
    EXPECT_EQ(tick(0.5f), CallLog{"a.update 0.50"});

    // Functions still queued when the scheduler goes are dropped.
    bool ran = false;
    {
        Scheduler other;
        other.performFunctionInMainThread([&ran] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace lumo2d
