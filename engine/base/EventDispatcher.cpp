/*
 * Delivers events to registered listeners, grouped by listener id into a fixed-priority list and a
 * scene-graph list. dispatchEvent turns dirty nodes into dirty ids, sorts the lists of the event's
 * id if they are flagged, walks them and then settles changes made meanwhile. The dispatch depth
 * is the state that binds it together: while it is above zero, new listeners queue up and removed
 * ones are only marked unregistered, so list positions stay valid for the walk. Each registration
 * holds one reference, taken when the listener is queued or listed and given back when its entry
 * goes. Touch events take their own path, through single-touch listeners first and all-at-once
 * listeners second.
 */
#include "engine/base/EventDispatcher.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerIds.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"

#include <algorithm>

namespace lumo2d {

namespace {

constexpr size_t kListenerRoom = 100;
constexpr size_t kPendingRoom = 50;

// Counts one dispatch under way for as long as it lives.
class DispatchGuard {
public:
    // The destructor undoes the increment on every way out of a dispatch, early returns included.
    // A count left too high would make the dispatcher queue additions and postpone erasures for
    // good.
    explicit DispatchGuard(int& count) : m_count(count) { ++m_count; }
    ~DispatchGuard() { --m_count; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& m_count;
};

// Removes the first occurrence only and tells whether there was one. The reference count is
// untouched, so releasing is up to the caller.
bool erase(std::vector<EventListener*>& list, EventListener* listener) {
    auto it = std::find(list.begin(), list.end(), listener);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace

size_t EventDispatcher::EventListenerVector::size() const {
    return (m_fixedListeners ? m_fixedListeners->size() : 0) +
           (m_sceneGraphListeners ? m_sceneGraphListeners->size() : 0);
}

bool EventDispatcher::EventListenerVector::empty() const {
    return size() == 0;
}

// The fixed priority alone picks the list, with 0 meaning scene graph, so it must be set before
// the listener gets here. Lists are created on first use, and callers must expect a null pointer
// for a kind that has no listeners.
void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    auto& list = listener->getFixedPriority() == 0 ? m_sceneGraphListeners : m_fixedListeners;
    if (!list) {
        list = std::make_unique<std::vector<EventListener*>>();
        list->reserve(kListenerRoom);
    }
    list->push_back(listener);
}

EventDispatcher::EventDispatcher() {
    m_toAddedListeners.reserve(kPendingRoom);
    // Listeners under these names survive removeAllEventListeners; only the destructor lifts that
    // protection.
    m_internalCustomListenerIDs = {"event_come_to_foreground", "event_come_to_background", "event_renderer_recreated"};
}

EventDispatcher::~EventDispatcher() {
    // Cleared first, because removeAllEventListeners skips every id in this set and would leave
    // those listeners unreleased.
    m_internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: a scene-graph listener needs a listener and a node");
        return;
    }
    registerListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) {
        log("EventDispatcher: the listener is null");
        return;
    }
    // Zero is how the rest of the class recognises a scene-graph listener. One let through here
    // without a node would later have its null node dereferenced in forceAddEventListener.
    if (fixedPriority == 0) {
        log("EventDispatcher: a fixed priority of 0 is reserved for scene-graph listeners");
        return;
    }
    registerListener(listener, nullptr, fixedPriority);
}

void EventDispatcher::registerListener(EventListener* listener, Node* node, int fixedPriority) {
    if (!listener->checkAvailable()) {
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    // Node and priority must be in place before addEventListener, which may list the listener at
    // once and reads both. The registered flag is set even when the listener is only queued, so a
    // second registration during the same dispatch is refused.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    if (fixedPriority != 0) {
        listener->setPaused(false);  // a scene-graph listener resumes when its node runs
    }
    addEventListener(listener);
}

// The single retain covers both paths: when a queued listener moves to its real list, its
// reference moves along and is not taken again.
void EventDispatcher::addEventListener(EventListener* listener) {
    if (m_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        m_toAddedListeners.push_back(listener);
    }
    listener->retain();
}

// Lists the listener at once, whatever the dispatch depth, and takes no reference. Callers must
// make sure that no walk over the lists is still going on.
void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const auto& listenerID = listener->getListenerID();
    auto& listeners = m_listenerMap[listenerID];
    if (!listeners) {
        listeners = std::make_unique<EventListenerVector>();
    }
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // A node already on stage gets its listeners resumed here. Otherwise the listener keeps
        // its paused state until resumeEventListenersForTarget is called for the node.
        if (node->isRunning()) {
            resumeEventListenersForTarget(node, false);
        }
    } else {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const std::string& listenerID) const {
    auto it = m_listenerMap.find(listenerID);
    return it == m_listenerMap.end() ? nullptr : it->second.get();
}

size_t EventDispatcher::getListenerCount(const std::string& listenerID) const {
    auto* listeners = getListeners(listenerID);
    return listeners ? listeners->size() : 0;
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    auto& list = m_nodeListenersMap[node];
    if (!list) {
        list = std::make_unique<std::vector<EventListener*>>();
    }
    list->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto it = m_nodeListenersMap.find(node);
    if (it == m_nodeListenersMap.end()) {
        return;
    }
    erase(*it->second, listener);
    // A node without listeners must have no entry, because setDirtyForNode and visitTarget take
    // the mere presence of a key as proof that the node listens.
    if (it->second->empty()) {
        m_nodeListenersMap.erase(it);
    }
}

void EventDispatcher::setDirty(const std::string& listenerID, int flag) {
    // Flags accumulate: a pending FIXED_PRIORITY (1) joined by SCENE_GRAPH_PRIORITY (2) gives 3,
    // and the next sort handles both lists. A missing entry starts at 0.
    m_priorityDirtyFlagMap[listenerID] |= flag;
}

// Searches every id, since the caller names only the listener, and then the queue of pending
// additions. A listener found in neither place is left untouched.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) {
        return;
    }
    bool isFound = false;
    // Looks for the listener in one list; during a dispatch it stays there, unregistered.
    auto removeFrom = [&](std::vector<EventListener*>* list) {
        if (!list) {
            return;
        }
        auto it = std::find(list->begin(), list->end(), listener);
        if (it == list->end()) {
            return;
        }
        isFound = true;
        // This temporary reference keeps the listener alive after the list's own reference is
        // released; it is given back once the maps have been tidied.
        listener->retain();
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        // During a dispatch the entry and its reference stay, because erasing would shift the
        // positions an outer walk is using. The cleared registered flag stops delivery, and
        // eraseUnregistered does the rest later.
        if (m_inDispatch == 0) {
            list->erase(it);
            listener->release();
        }
    };

    for (auto it = m_listenerMap.begin(); it != m_listenerMap.end();) {
        const std::string listenerID = it->first;
        auto* listeners = it->second.get();
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            if (isFound) {
                // Losing a negative listener makes the stored count of negative priorities stale,
                // so the fixed list is marked for a new sort and count.
                setDirty(listenerID, FIXED_PRIORITY);
            }
        }
        // A listener merely unregistered during a dispatch still counts here, so the vector under
        // an ongoing walk is not deleted.
        if (listeners->empty()) {
            m_priorityDirtyFlagMap.erase(listenerID);
            it = m_listenerMap.erase(it);
        } else {
            ++it;
        }
        if (isFound) {
            listener->release();
            return;
        }
    }

    auto pending = std::find(m_toAddedListeners.begin(), m_toAddedListeners.end(), listener);
    if (pending != m_toAddedListeners.end()) {
        listener->setRegistered(false);
        m_toAddedListeners.erase(pending);
        listener->release();
    }
}

// Queued listeners are not yet in the node map, so there is nothing to dissociate. Each is taken
// out of the queue before its release, as that may destroy it.
template <typename Match>
void EventDispatcher::dropPending(const Match& match) {
    for (auto it = m_toAddedListeners.begin(); it != m_toAddedListeners.end();) {
        EventListener* listener = *it;
        if (match(listener)) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            it = m_toAddedListeners.erase(it);
            listener->release();
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    // Both containers are keyed by the node's address, so the node is dropped from them even when
    // it has no listeners left.
    m_nodePriorityMap.erase(target);
    m_dirtyNodes.erase(target);

    auto it = m_nodeListenersMap.find(target);
    if (it != m_nodeListenersMap.end()) {
        // A copy is needed: removeEventListener takes each listener out of the node's list and
        // deletes that list when it runs empty.
        const std::vector<EventListener*> listeners = *it->second;
        for (auto* listener : listeners) {
            removeEventListener(listener);
        }
    }
    dropPending([target](EventListener* listener) { return listener->getAssociatedNode() == target; });

    if (recursive) {
        for (auto* child : target->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::removeEventListenersForListenerID(const std::string& listenerID) {
    auto found = m_listenerMap.find(listenerID);
    if (found != m_listenerMap.end()) {
        auto* listeners = found->second.get();
        auto removeAll = [this](std::vector<EventListener*>* list) {
            if (!list) {
                return;
            }
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                // Same rule as for a single removal: inside a dispatch entries are only
                // unregistered, and the map entry below stays too, since a walk may hold a pointer
                // to it.
                if (m_inDispatch == 0) {
                    it = list->erase(it);
                    listener->release();
                } else {
                    ++it;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());
        m_priorityDirtyFlagMap.erase(listenerID);
        if (m_inDispatch == 0) {
            m_listenerMap.erase(found);
        }
    }
    dropPending([&listenerID](EventListener* listener) { return listener->getListenerID() == listenerID; });
}

// Removes listeners id by id, leaving out the internal ids. If an internal id is present, the map
// is not cleared as a whole, so its listeners stay registered.
void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
    // The ids are copied out first, because each removal may erase an entry from the map being
    // read.
    std::vector<std::string> types;
    types.reserve(m_listenerMap.size());
    for (const auto& entry : m_listenerMap) {
        if (m_internalCustomListenerIDs.count(entry.first)) {
            cleanMap = false;
        } else {
            types.push_back(entry.first);
        }
    }
    for (const auto& type : types) {
        removeEventListenersForListenerID(type);
    }
    if (m_inDispatch == 0 && cleanMap) {
        m_listenerMap.clear();
    }
}

void EventDispatcher::setPausedForTarget(Node* target, bool paused) {
    auto it = m_nodeListenersMap.find(target);
    if (it != m_nodeListenersMap.end()) {
        for (auto* listener : *it->second) {
            listener->setPaused(paused);
        }
    }
    // Queued listeners are missing from the node map until they are listed, so a pause or resume
    // in the middle of a dispatch has to reach them here.
    for (auto* listener : m_toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(paused);
        }
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, true);
    if (recursive) {
        for (auto* child : target->getChildren()) {
            pauseEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, false);
    // Resuming also asks for a new order, as the node's place in the drawing order may differ from
    // the last sort. The marking covers all descendants even when the resume itself is not
    // recursive.
    setDirtyForNode(target);
    if (recursive) {
        for (auto* child : target->getChildren()) {
            resumeEventListenersForTarget(child, true);
        }
    }
}

// Descendants are marked along with the node because their drawing order depends on its position.
// Only nodes with listeners enter the set, and marking one twice has no effect.
void EventDispatcher::setDirtyForNode(Node* node) {
    if (m_nodeListenersMap.count(node)) {
        m_dirtyNodes.insert(node);
    }
    for (auto* child : node->getChildren()) {
        setDirtyForNode(child);
    }
}

// Translates nodes into listener ids: a node with a touch and a keyboard listener marks both ids.
// Sorting is thereby put off until an event of the id arrives, however often nodes moved in
// between.
void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (m_dirtyNodes.empty()) {
        return;
    }
    for (auto* node : m_dirtyNodes) {
        auto it = m_nodeListenersMap.find(node);
        if (it != m_nodeListenersMap.end()) {
            for (auto* listener : *it->second) {
                setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
            }
        }
    }
    m_dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const std::string& listenerID) {
    auto flagIt = m_priorityDirtyFlagMap.find(listenerID);
    if (flagIt == m_priorityDirtyFlagMap.end() || flagIt->second == NONE) {
        return;
    }
    const int dirtyFlag = flagIt->second;
    // Cleared before sorting, so that the branch without a running scene can set its bit again and
    // have it last.
    flagIt->second = NONE;

    if (dirtyFlag & FIXED_PRIORITY) {
        sortEventListenersOfFixedPriority(listenerID);
    }
    if (dirtyFlag & SCENE_GRAPH_PRIORITY) {
        Director* director = Director::getExistingInstance();
        Scene* rootNode = director ? director->getRunningScene() : nullptr;
        if (rootNode) {
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        } else {
            // Without a running scene there is no tree to rank, so the request is kept for the
            // next dispatch. Until then the scene-graph list is delivered in its present order.
            m_priorityDirtyFlagMap[listenerID] = SCENE_GRAPH_PRIORITY;
        }
    }
}

// Sorts ascending and stores how many priorities are negative. Priorities 5, -2, 1, -1 become -2,
// -1, 1, 5 with a stored index of 2, where delivery switches to the scene graph. std::sort is not
// stable, so listeners of equal priority have no guaranteed order.
void EventDispatcher::sortEventListenersOfFixedPriority(const std::string& listenerID) {
    auto* listeners = getListeners(listenerID);
    if (!listeners || !listeners->getFixedPriorityListeners()) {
        return;
    }
    auto& fixed = *listeners->getFixedPriorityListeners();
    std::sort(fixed.begin(), fixed.end(), [](const EventListener* l1, const EventListener* l2) {
        return l1->getFixedPriority() < l2->getFixedPriority();
    });
    ssize_t index = 0;
    for (auto* listener : fixed) {
        if (listener->getFixedPriority() >= 0) {
            break;
        }
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const std::string& listenerID, Node* rootNode) {
    auto* listeners = getListeners(listenerID);
    if (!listeners || !listeners->getSceneGraphPriorityListeners()) {
        return;
    }
    // Ranks are rebuilt from scratch for each id sorted, so none survive from an earlier scene or
    // order.
    m_nodePriorityIndex = 0;
    m_nodePriorityMap.clear();
    visitTarget(rootNode, true);

    auto priorityOf = [this](const EventListener* listener) {
        auto it = m_nodePriorityMap.find(listener->getAssociatedNode());
        // Ranks start at 1, so a listener whose node is outside the running scene, or which has
        // lost its node, gets 0 and goes last.
        return it == m_nodePriorityMap.end() ? 0 : it->second;
    };
    auto& sceneGraph = *listeners->getSceneGraphPriorityListeners();
    std::sort(sceneGraph.begin(), sceneGraph.end(),
              [&](const EventListener* l1, const EventListener* l2) { return priorityOf(l1) > priorityOf(l2); });
}

// Collects listening nodes in drawing order: children with negative local z, the node itself, then
// the other children. This relies on children being ordered by local z, since the first loop stops
// at the first non-negative one. If P has children A (local z -1) and B (0), all listening at
// global z 0, the ranks are A 1, P 2, B 3, and B hears first. With A at global z 1 they become P
// 1, B 2, A 3.
void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    const auto& children = node->getChildren();
    const size_t childrenCount = children.size();
    size_t i = 0;
    for (; i < childrenCount; ++i) {
        Node* child = children[i];
        if (!child || child->getLocalZOrder() >= 0) {
            break;
        }
        visitTarget(child, false);
    }
    if (m_nodeListenersMap.count(node)) {
        m_globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    }
    for (; i < childrenCount; ++i) {
        if (Node* child = children[i]) {
            visitTarget(child, false);
        }
    }

    // Ranks are given out only after the whole tree has been walked, because a node found late may
    // have the lowest global z.
    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(m_globalZOrderNodeMap.size());
        for (const auto& entry : m_globalZOrderNodeMap) {
            globalZOrders.push_back(entry.first);
        }
        // The map is unordered, so its keys need sorting. Nodes sharing a global z keep the order
        // of the walk.
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float globalZ : globalZOrders) {
            for (Node* n : m_globalZOrderNodeMap[globalZ]) {
                m_nodePriorityMap[n] = ++m_nodePriorityIndex;
            }
        }
        m_globalZOrderNodeMap.clear();
    }
}

template <typename Step>
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const Step& onEvent) {
    // A step that answers true ends the delivery at once: it may have changed the lists.
    auto* fixed = listeners->getFixedPriorityListeners();
    auto* sceneGraph = listeners->getSceneGraphPriorityListeners();
    // Checked just before each call, so a listener that is removed, disabled or paused by an
    // earlier callback is skipped within the same delivery.
    auto deliverable = [](EventListener* l) { return l->isEnabled() && !l->isPaused() && l->isRegistered(); };

    // Both fixed-priority loops share this index. With four fixed listeners and two negatives,
    // entries 0 and 1 run first, then the scene graph, then entries 2 and 3.
    size_t i = 0;
    if (fixed) {
        const auto negatives = static_cast<size_t>(listeners->getGt0Index());
        for (; i < negatives && i < fixed->size(); ++i) {
            EventListener* l = (*fixed)[i];
            if (deliverable(l) && onEvent(l)) {
                return;
            }
        }
    }
    if (sceneGraph) {
        for (size_t j = 0; j < sceneGraph->size(); ++j) {
            EventListener* l = (*sceneGraph)[j];
            if (deliverable(l) && onEvent(l)) {
                return;
            }
        }
    }
    if (fixed) {
        for (; i < fixed->size(); ++i) {
            EventListener* l = (*fixed)[i];
            if (deliverable(l) && onEvent(l)) {
                return;
            }
        }
    }
}

// A custom event is keyed by its own name. Touch events are served by two ids and have no single
// one, so callers must branch on the touch type before asking.
std::string EventDispatcher::getListenerID(Event* event) {
    switch (event->getType()) {
        case Event::Type::KEYBOARD:
            return EventListenerKeyboard::LISTENER_ID;
        case Event::Type::ACCELERATION:
            return EventListenerAcceleration::LISTENER_ID;
        case Event::Type::MOUSE:
            return EventListenerMouse::LISTENER_ID;
        case Event::Type::FOCUS:
            return EventListenerFocus::LISTENER_ID;
        case Event::Type::GAME_CONTROLLER:
            return EventListenerController::LISTENER_ID;
        case Event::Type::CUSTOM:
            return static_cast<EventCustom*>(event)->getEventName();
        default:
            return "";
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    // The dispatcher starts out disabled, and events are dropped, not stored, until
    // setEnabled(true).
    if (!m_isEnabled) {
        return;
    }
    updateDirtyFlagForSceneGraph();
    // The guard must still be alive when updateListeners runs, which reads a count of 1 as the
    // outermost dispatch.
    DispatchGuard guard(m_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    const std::string listenerID = getListenerID(event);
    sortEventListeners(listenerID);
    if (auto* listeners = getListeners(listenerID)) {
        dispatchEventToListeners(listeners, [event](EventListener* listener) {
            // The target is null for fixed-priority listeners, as they have no node.
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->getOnEvent()(event);
            return event->isStopped();
        });
    }
    updateListeners(event);
}

// Offers each touch to the single-touch listeners separately, then passes those not swallowed to
// the all-at-once listeners in one call each.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    auto* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    auto* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (!oneByOneListeners && !allAtOnceListeners) {
        return;
    }

    const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    // Position of the current touch in mutableTouches, which shrinks as touches are swallowed. For
    // touches A, B, C with B swallowed, the cursor is 1 at B, the erase leaves A, C, and the
    // cursor stays at 1, where C now is.
    size_t cursor = 0;

    if (oneByOneListeners) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered()) {
                    return false;
                }
                event->setCurrentTarget(listener->getAssociatedNode());
                const bool isClaimed = deliverTouch(listener, touch, event);
                if (event->isStopped()) {
                    updateListeners(event);
                    // updateListeners may just have deleted the list being walked, so the walk has
                    // to end here; the check after it then leaves the method without using the
                    // list again.
                    return true;
                }
                // A listener that removed itself in its callback no longer swallows. Otherwise a
                // swallowed touch goes to no further single-touch listener, even when there are no
                // all-at-once listeners to hide it from.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<ssize_t>(cursor));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };
            dispatchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) {
                return;
            }
            if (!isSwallowed) {
                ++cursor;
            }
        }
    }

    // When every touch was swallowed, the all-at-once listeners are not called at all.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) {
                return false;
            }
            event->setCurrentTarget(listener->getAssociatedNode());
            const EventListenerTouchAllAtOnce::ccTouchesCallback* callback = nullptr;
            switch (event->getEventCode()) {
                case EventTouch::EventCode::BEGAN:
                    callback = &listener->onTouchesBegan;
                    break;
                case EventTouch::EventCode::MOVED:
                    callback = &listener->onTouchesMoved;
                    break;
                case EventTouch::EventCode::ENDED:
                    callback = &listener->onTouchesEnded;
                    break;
                case EventTouch::EventCode::CANCELLED:
                    callback = &listener->onTouchesCancelled;
                    break;
            }
            // Listeners may leave callbacks unset; an empty one is skipped, since calling it would
            // throw.
            if (callback && *callback) {
                (*callback)(mutableTouches, event);
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) {
            return;
        }
    }
    updateListeners(event);
}

// A touch belongs to a listener from an accepted BEGAN until ENDED or CANCELLED. Later phases
// reach only listeners holding that same Touch object, compared by address, and count as claimed
// even if the matching callback is unset, so swallowing goes on for the whole touch.
bool EventDispatcher::deliverTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event) {
    auto& claimed = listener->claimedTouches();
    auto isHeld = [&claimed, touch] { return std::find(claimed.begin(), claimed.end(), touch) != claimed.end(); };
    switch (event->getEventCode()) {
        case EventTouch::EventCode::BEGAN:
            if (listener->onTouchBegan && listener->onTouchBegan(touch, event)) {
                // A listener removed inside its own onTouchBegan must not keep a touch it will get
                // no further phases for.
                if (listener->isRegistered()) {
                    claimed.push_back(touch);
                }
                return true;
            }
            return false;
        case EventTouch::EventCode::MOVED:
            if (!isHeld()) {
                return false;
            }
            if (listener->onTouchMoved) {
                listener->onTouchMoved(touch, event);
            }
            return true;
        case EventTouch::EventCode::ENDED:
        case EventTouch::EventCode::CANCELLED: {
            if (!isHeld()) {
                return false;
            }
            const bool ended = event->getEventCode() == EventTouch::EventCode::ENDED;
            const auto& callback = ended ? listener->onTouchEnded : listener->onTouchCancelled;
            if (callback) {
                callback(touch, event);
            }
            if (listener->isRegistered()) {
                // Searched again after the callback, because a nested dispatch started there could
                // have changed the claimed touches.
                auto it = std::find(claimed.begin(), claimed.end(), touch);
                if (it != claimed.end()) {
                    claimed.erase(it);
                }
            }
            return true;
        }
    }
    return true;  // any other code claims without a call
}

void EventDispatcher::eraseUnregistered(const std::string& listenerID) {
    auto found = m_listenerMap.find(listenerID);
    if (found == m_listenerMap.end()) {
        return;
    }
    auto* listeners = found->second.get();
    auto sweep = [](std::vector<EventListener*>* list) {
        for (auto it = list->begin(); it != list->end();) {
            EventListener* listener = *it;
            if (!listener->isRegistered()) {
                // The entry leaves the list before the release, which gives back the reference
                // taken at registration and may destroy the listener.
                it = list->erase(it);
                listener->release();
            } else {
                ++it;
            }
        }
    };
    if (auto* sceneGraph = listeners->getSceneGraphPriorityListeners()) {
        sweep(sceneGraph);
        if (sceneGraph->empty()) {
            listeners->clearSceneGraphListeners();
        }
    }
    if (auto* fixed = listeners->getFixedPriorityListeners()) {
        sweep(fixed);
        if (fixed->empty()) {
            listeners->clearFixedListeners();
        }
    }
}

void EventDispatcher::updateListeners(Event* event) {
    // Inner dispatches leave the lists alone: an outer one may be walking them.
    if (m_inDispatch > 1) {
        return;
    }
    // Only the ids of this event are swept. Entries of other ids that were unregistered meanwhile
    // stay listed, and are skipped by delivery, until their own id is swept or removed.
    if (event->getType() == Event::Type::TOUCH) {
        eraseUnregistered(EventListenerTouchOneByOne::LISTENER_ID);
        eraseUnregistered(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        eraseUnregistered(getListenerID(event));
    }

    // Empty vectors go before the queue is processed; a queued listener with the same id simply
    // gets a new one.
    for (auto it = m_listenerMap.begin(); it != m_listenerMap.end();) {
        if (it->second->empty()) {
            m_priorityDirtyFlagMap.erase(it->first);
            it = m_listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!m_toAddedListeners.empty()) {
        for (auto* listener : m_toAddedListeners) {
            // Called directly because the dispatch count is still 1 here, so addEventListener
            // would put the listener back in the queue and retain it again.
            forceAddEventListener(listener);
        }
        m_toAddedListeners.clear();
    }
}

}  // namespace lumo2d
