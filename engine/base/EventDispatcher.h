#pragma once
// Routes every event to the listeners registered for it. A listener has either a fixed priority
// (negative ones hear before the scene graph, positive ones after) or follows a node: it is paused
// while the node is off stage, and the node drawn on top hears first. Listeners may be added and
// removed from inside callbacks: erasures and additions wait until the outermost dispatch ends.

#include "engine/base/Ref.h"

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumo2d {

class Event;
class EventListener;
class EventListenerTouchOneByOne;
class EventTouch;
class Node;
class Touch;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForListenerID(const std::string& listenerID);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setDirtyForNode(Node* node);

    void setEnabled(bool isEnabled) { m_isEnabled = isEnabled; }
    bool isEnabled() const { return m_isEnabled; }

    void dispatchEvent(Event* event);

    // How many listeners the dispatcher holds for an id, removed-but-not-yet-erased ones included.
    size_t getListenerCount(const std::string& listenerID) const;

protected:
    enum DirtyFlag : int { NONE = 0, FIXED_PRIORITY = 1 << 0, SCENE_GRAPH_PRIORITY = 1 << 1 };

    class EventListenerVector {
    public:
        size_t size() const;
        bool empty() const;
        void push_back(EventListener* listener);
        void clearSceneGraphListeners() { m_sceneGraphListeners.reset(); }
        void clearFixedListeners() { m_fixedListeners.reset(); }
        std::vector<EventListener*>* getFixedPriorityListeners() const { return m_fixedListeners.get(); }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return m_sceneGraphListeners.get(); }
        ssize_t getGt0Index() const { return m_gt0Index; }
        void setGt0Index(ssize_t index) { m_gt0Index = index; }

    private:
        std::unique_ptr<std::vector<EventListener*>> m_fixedListeners;
        std::unique_ptr<std::vector<EventListener*>> m_sceneGraphListeners;
        ssize_t m_gt0Index = 0;
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    EventListenerVector* getListeners(const std::string& listenerID) const;
    void updateDirtyFlagForSceneGraph();
    void setDirty(const std::string& listenerID, int flag);
    void sortEventListeners(const std::string& listenerID);
    void sortEventListenersOfSceneGraphPriority(const std::string& listenerID, Node* rootNode);
    void sortEventListenersOfFixedPriority(const std::string& listenerID);
    void visitTarget(Node* node, bool isRootNode);
    template <typename Step>
    void dispatchEventToListeners(EventListenerVector* listeners, const Step& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    void updateListeners(Event* event);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    static std::string getListenerID(Event* event);

private:
    // Binds and registers an available listener that is not registered yet.
    void registerListener(EventListener* listener, Node* node, int fixedPriority);
    void setPausedForTarget(Node* target, bool paused);
    // Hands one touch to a single-touch listener; true when the listener holds it.
    bool deliverTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event);
    // Erases and releases the unregistered listeners of one id; deletes a list left empty.
    void eraseUnregistered(const std::string& listenerID);
    // Unregisters, releases and erases the pending listeners that match.
    template <typename Match>
    void dropPending(const Match& match);

    std::unordered_map<std::string, std::unique_ptr<EventListenerVector>> m_listenerMap;
    std::unordered_map<std::string, int> m_priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> m_nodeListenersMap;
    std::unordered_map<Node*, int> m_nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> m_globalZOrderNodeMap;  // scratch of the scene-graph sort
    std::vector<EventListener*> m_toAddedListeners;                       // registered during a dispatch
    std::set<Node*> m_dirtyNodes;
    int m_inDispatch = 0;
    bool m_isEnabled = false;
    int m_nodePriorityIndex = 0;
    std::set<std::string> m_internalCustomListenerIDs;
};

}  // namespace lumo2d
