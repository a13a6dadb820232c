/*
 * Drives everything that runs once per frame: per-frame callbacks, interval timers, script
 * handlers and functions queued from other threads. Callbacks stand in three lists by sign of
 * priority, with a hash table to find them by target; timers hang in a RefArray under their
 * target's entry in a second table. Callbacks may schedule and unschedule while update walks these
 * structures, so removals are deferred: per-frame entries are marked and swept later, while a
 * running timer and its target's entry are kept until the loop is done with them.
 */
#include "engine/base/Scheduler.h"

#include "engine/base/RefArray.h"

#include <uthash.h>
#include <utlist.h>
#include <cstdlib>

namespace lumo2d {

// A per-frame entry: a node of a doubly linked list whose head's back link points to the tail.
struct SchedulerUpdateEntry {
    SchedulerUpdateEntry* prev = nullptr;
    SchedulerUpdateEntry* next = nullptr;
    std::function<void(float)> callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    // Set instead of removing the entry while update holds m_updateHashLocked; a marked entry is
    // skipped at once and deleted at the end of that update.
    bool markedForDeletion = false;
};

// Zero-filled (calloc) entries of the two uthash tables, keyed by the target pointer.
struct SchedulerUpdateHashEntry {
    SchedulerUpdateEntry** list;  // the list the entry stands in
    SchedulerUpdateEntry* entry;
    void* target;
    UT_hash_handle hh;
};

struct SchedulerTimerHashEntry {
    RefArray* timers;
    void* target;
    int timerIndex;  // of the timer being updated
    // Non-null only while this timer's update is running.
    Timer* currentTimer;
    // True once an extra reference keeps the running timer alive. It makes sure that reference is
    // taken only once, and tells runTimers to release it.
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {

// No constructor runs, so this suits only plain structs. SchedulerUpdateEntry holds a
// std::function and is therefore made with new.
template <typename Entry>
Entry* zeroFilledEntry() {
    auto* entry = static_cast<Entry*>(std::calloc(1, sizeof(Entry)));
    if (entry == nullptr) {
        std::exit(-1);
    }
    return entry;
}

TimerTargetSelector* timerAt(const SchedulerTimerHashEntry* element, int64_t index) {
    return static_cast<TimerTargetSelector*>(element->timers->items[index]);
}

}  // namespace

Scheduler::Scheduler() {
    m_scriptHandlerEntries.reserve(20);
    m_functionsToPerform.reserve(30);
    m_functionsRunning.reserve(30);
}

Scheduler::~Scheduler() {
    unscheduleAll();
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    SchedulerTimerHashEntry* element = nullptr;
    // The key is the pointer's value, which is why the macro gets the address of the variable.
    // Later calls that take a void* must pass the same address to find this entry.
    HASH_FIND_PTR(m_hashForTimers, &target, element);
    if (element == nullptr) {
        element = zeroFilledEntry<SchedulerTimerHashEntry>();
        element->target = target;
        HASH_ADD_PTR(m_hashForTimers, target, element);
        // Applies to a new entry only; scheduling another selector on a known target leaves its
        // pause state alone.
        element->paused = paused;
    }

    // Null only in an entry just created above. The new array has room for 10, so the append below
    // needs no growth on this path.
    if (element->timers == nullptr) {
        element->timers = refArrayNew(10);
    } else {
        for (int64_t i = 0; i < element->timers->count; ++i) {
            TimerTargetSelector* timer = timerAt(element, i);
            if (timer->getSelector() == selector) {
                // A selector already scheduled for this target keeps its timer: only the interval
                // changes, and repeat and delay are not applied.
                timer->setInterval(interval);
                return;
            }
        }
        refArrayEnsureExtraCapacity(element->timers, 1);
    }

    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    refArrayAppend(element->timers, timer);
    // The array took its own reference, so giving up the one from new leaves the timer to the
    // array.
    timer->release();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (target == nullptr || selector == nullptr) {
        return;
    }
    SchedulerTimerHashEntry* element = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, element);
    if (element == nullptr) {
        return;
    }
    for (int64_t i = 0; i < element->timers->count; ++i) {
        TimerTargetSelector* timer = timerAt(element, i);
        if (timer->getSelector() != selector) {
            continue;
        }
        // An unschedule from inside the timer's own callback would otherwise destroy the object
        // whose update is still on the stack.
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            timer->retain();  // kept alive until its update returns
            element->currentTimerSalvaged = true;
        }
        refArrayRemoveAt(element->timers, i, true);
        // The items behind i moved down by one. If timer 2 is running and timer 1 goes, the index
        // drops to 1 and the loop's increment takes it to 2, the timer that was at 3.
        if (element->timerIndex >= i) {
            element->timerIndex--;
        }
        if (element->timers->count == 0) {
            // runTimers still reads this entry after the callback returns, so it is only flagged
            // here and freed there.
            if (m_currentTarget == element) {
                m_currentTargetSalvaged = true;
            } else {
                removeHashElement(element);
            }
        }
        return;
    }
}

void Scheduler::removeHashElement(SchedulerTimerHashEntry* element) {
    // Releases whatever timers are left. The entry must leave the table before it is freed,
    // because the table's links live inside it.
    refArrayFree(&element->timers);
    HASH_DEL(m_hashForTimers, element);
    std::free(element);
}

void Scheduler::schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority, bool paused) {
    SchedulerUpdateHashEntry* hashElement = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &target, hashElement);
    if (hashElement != nullptr) {
        if ((*hashElement->list)->priority == priority || m_updateHashLocked) {
            // Cancels a removal requested earlier in the same update. The entry keeps its callback
            // and its place in the list.
            hashElement->entry->markedForDeletion = false;
            hashElement->entry->paused = paused;
            return;
        }
        // The table is not locked here, so the old entry goes at once and the target can be added
        // again under the same key.
        unscheduleUpdate(target);
    }

    if (priority == 0) {
        appendIn(&m_updates0List, callback, target, paused);
    } else if (priority < 0) {
        priorityIn(&m_updatesNegList, callback, target, priority, paused);
    } else {
        priorityIn(&m_updatesPosList, callback, target, priority, paused);
    }
}

void Scheduler::appendIn(SchedulerUpdateEntry** list, const std::function<void(float)>& callback, void* target,
                         bool paused) {
    // The fields are filled by position, so this must follow their order in the struct. All
    // entries of this list have priority 0, so appending keeps it sorted.
    auto* entry = new SchedulerUpdateEntry{nullptr, nullptr, callback, target, 0, paused, false};
    DL_APPEND(*list, entry);
    addUpdateHashEntry(list, entry, target);
}

void Scheduler::priorityIn(SchedulerUpdateEntry** list, const std::function<void(float)>& callback, void* target,
                           int priority, bool paused) {
    auto* entry = new SchedulerUpdateEntry{nullptr, nullptr, callback, target, priority, paused, false};
    SchedulerUpdateEntry* greater = *list;
    // Passing equal priorities keeps entries of the same priority in the order they were added: a
    // new 3 in the list 1, 3, 5 lands just before the 5.
    while (greater != nullptr && greater->priority <= priority) {
        greater = greater->next;
    }
    if (greater != nullptr) {
        DL_PREPEND_ELEM(*list, greater, entry);
    } else {
        DL_APPEND(*list, entry);
    }
    addUpdateHashEntry(list, entry, target);
}

void Scheduler::addUpdateHashEntry(SchedulerUpdateEntry** list, SchedulerUpdateEntry* entry, void* target) {
    auto* hashElement = zeroFilledEntry<SchedulerUpdateHashEntry>();
    // Remembering the list lets a removal update the right head pointer without searching the
    // three lists.
    hashElement->list = list;
    hashElement->entry = entry;
    hashElement->target = target;
    HASH_ADD_PTR(m_hashForUpdates, target, hashElement);
}

void Scheduler::unscheduleUpdate(void* target) {
    if (target == nullptr) {
        return;
    }
    SchedulerUpdateHashEntry* hashElement = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &target, hashElement);
    if (hashElement == nullptr) {
        return;
    }
    if (m_updateHashLocked) {
        // runUpdates has already fetched the next node, so freeing entries during the walk could
        // leave it with a dangling pointer.
        hashElement->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(hashElement->entry);
    }
}

// Unlinks and deletes the entry in both list and table at once, whatever the lock says. The entry
// pointer is invalid afterwards, so callers that loop must have fetched the next node first.
void Scheduler::removeUpdateFromHash(SchedulerUpdateEntry* entry) {
    SchedulerUpdateHashEntry* hashElement = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &entry->target, hashElement);
    if (hashElement == nullptr) {
        return;
    }
    DL_DELETE(*hashElement->list, hashElement->entry);
    delete hashElement->entry;
    HASH_DEL(m_hashForUpdates, hashElement);
    std::free(hashElement);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (target == nullptr) {
        return;
    }
    SchedulerTimerHashEntry* element = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, element);
    if (element != nullptr) {
        // Same protection as in unschedule: the running timer gets an extra reference before the
        // array drops its own.
        if (element->currentTimer != nullptr && refArrayContains(element->timers, element->currentTimer) &&
            !element->currentTimerSalvaged) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        refArrayRemoveAll(element->timers);
        if (m_currentTarget == element) {
            m_currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    SchedulerTimerHashEntry* element = nullptr;
    SchedulerTimerHashEntry* nextElement = nullptr;
    // HASH_ITER fetches the next element beforehand, which allows the current one to be freed in
    // the body. Timers carry no priority, so they go whatever minPriority is.
    HASH_ITER(hh, m_hashForTimers, element, nextElement) {
        unscheduleAllForTarget(element->target);
    }
    if (minPriority < 0) {
        unscheduleUpdatesWithMinPriority(m_updatesNegList, minPriority);
    }
    // Lists that cannot hold a matching entry are skipped: a minimum of 1 leaves both the negative
    // and the zero list unwalked.
    if (minPriority <= 0) {
        unscheduleUpdatesWithMinPriority(m_updates0List, minPriority);
    }
    unscheduleUpdatesWithMinPriority(m_updatesPosList, minPriority);
    m_scriptHandlerEntries.clear();
}

void Scheduler::unscheduleUpdatesWithMinPriority(SchedulerUpdateEntry* list, int minPriority) {
    SchedulerUpdateEntry* entry = nullptr;
    SchedulerUpdateEntry* nextEntry = nullptr;
    DL_FOREACH_SAFE(list, entry, nextEntry) {
        if (entry->priority >= minPriority) {
            unscheduleUpdate(entry->target);
        }
    }
}

void Scheduler::pauseTarget(void* target) {
    setTargetPaused(target, true);
}

void Scheduler::resumeTarget(void* target) {
    setTargetPaused(target, false);
}

// A target may have timers, a per-frame entry, both or neither; an unknown target is ignored and
// nothing is recorded for it.
void Scheduler::setTargetPaused(void* target, bool paused) {
    SchedulerTimerHashEntry* element = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, element);
    if (element != nullptr) {
        element->paused = paused;
    }
    SchedulerUpdateHashEntry* hashElement = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &target, hashElement);
    if (hashElement != nullptr) {
        hashElement->entry->paused = paused;
    }
}

void Scheduler::performFunctionInMainThread(const std::function<void()>& function) {
    std::lock_guard<std::mutex> lock(m_performMutex);
    m_functionsToPerform.push_back(function);
    // Set while the mutex is held, so the flag cannot be cleared between the push and this store.
    m_hasFunctionsToPerform.store(true, std::memory_order_release);
}

void Scheduler::update(float dt) {
    // From here to the end of the sweep, unscheduleUpdate only marks entries.
    m_updateHashLocked = true;
    if (m_timeScale != 1.0f) {
        dt *= m_timeScale;
    }

    runUpdates(m_updatesNegList, dt);
    runUpdates(m_updates0List, dt);
    runUpdates(m_updatesPosList, dt);
    runTimers(dt);

    // Swept after the timers, since their callbacks can mark entries too.
    removeMarkedUpdates(m_updatesNegList);
    removeMarkedUpdates(m_updates0List);
    removeMarkedUpdates(m_updatesPosList);

    m_updateHashLocked = false;
    m_currentTarget = nullptr;

    runScriptHandlers(dt);
    runFunctionsToPerform();
}

void Scheduler::runUpdates(SchedulerUpdateEntry* list, float dt) {
    SchedulerUpdateEntry* entry = nullptr;
    SchedulerUpdateEntry* nextEntry = nullptr;
    // The next node is read before the callback runs, so an entry appended while the last one is
    // running waits for the next update.
    DL_FOREACH_SAFE(list, entry, nextEntry) {
        if (!entry->paused && !entry->markedForDeletion) {
            entry->callback(dt);
        }
    }
}

void Scheduler::runTimers(float dt) {
    for (SchedulerTimerHashEntry* element = m_hashForTimers; element != nullptr;) {
        m_currentTarget = element;
        m_currentTargetSalvaged = false;
        // Tested once per target: pausing it from one of its timers takes effect after its
        // remaining timers have run.
        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < element->timers->count; ++element->timerIndex) {
                element->currentTimer = timerAt(element, element->timerIndex);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                if (element->currentTimerSalvaged) {
                    // Drops the extra reference taken when the timer was unscheduled during its
                    // own update; this may destroy it.
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }
        // Read after the callbacks, which may have removed the following entry, and before this
        // entry may be freed.
        element = static_cast<SchedulerTimerHashEntry*>(element->hh.next);
        // The count is checked again because a callback may unschedule its last timer and then
        // schedule a new one, in which case the entry stays.
        if (m_currentTargetSalvaged && m_currentTarget->timers->count == 0) {
            removeHashElement(m_currentTarget);
        }
    }
}

void Scheduler::removeMarkedUpdates(SchedulerUpdateEntry* list) {
    SchedulerUpdateEntry* entry = nullptr;
    SchedulerUpdateEntry* nextEntry = nullptr;
    DL_FOREACH_SAFE(list, entry, nextEntry) {
        if (entry->markedForDeletion) {
            removeUpdateFromHash(entry);
        }
    }
}

void Scheduler::runScriptHandlers(float dt) {
    // Walks backwards, so erasing entry i shifts only entries already visited.
    for (auto i = static_cast<int64_t>(m_scriptHandlerEntries.size()) - 1; i >= 0; --i) {
        SchedulerScriptHandlerEntry* entry = m_scriptHandlerEntries[static_cast<size_t>(i)];
        if (entry->isMarkedForDeletion()) {
            m_scriptHandlerEntries.erase(static_cast<size_t>(i));
        } else if (!entry->isPaused()) {
            entry->getTimer()->update(dt);
        }
    }
}

void Scheduler::runFunctionsToPerform() {
    // The cheap test: almost always false, and a function queued just after it runs on the next tick.
    if (!m_hasFunctionsToPerform.load(std::memory_order_acquire)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_performMutex);
        // Swapping under the lock lets the functions run without it. One that queues another
        // function does not deadlock, and the new one waits in the other vector until the next
        // update.
        m_functionsRunning.swap(m_functionsToPerform);
        m_hasFunctionsToPerform.store(false, std::memory_order_release);
    }
    for (const auto& function : m_functionsRunning) {
        function();
    }
    m_functionsRunning.clear();
}

}  // namespace lumo2d
