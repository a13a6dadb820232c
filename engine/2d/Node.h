#pragma once
// The element of the scene graph. A node keeps its children in z-order, follows the running state
// of the tree it is in, and pauses, resumes and removes its updates, actions and listeners together
// with itself. Its links to the scheduler, action manager and event dispatcher are the director's,
// taken when the node is made.

#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumo2d {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Node : public Ref {
public:
    static Node* create();

    ~Node() override;
    virtual bool init() { return true; }

    virtual void addChild(Node* child, int localZOrder = 0);
    virtual const Vector<Node*>& getChildren() const { return m_children; }
    virtual Node* getParent() const { return m_parent; }
    virtual void setParent(Node* parent) { m_parent = parent; }
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual int getLocalZOrder() const { return m_localZOrder; }
    int getOrderOfArrival() const { return m_orderOfArrival; }
    virtual void sortAllChildren();
    virtual Scene* getScene() const;

    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();

    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);

    void pause();
    void resume();
    bool isRunning() const { return m_running; }

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }

protected:
    Node();

    Vector<Node*> m_children;
    Node* m_parent = nullptr;
    int m_localZOrder = 0;
    int m_orderOfArrival = 0;
    Mat4 m_modelViewTransform;
    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    EventDispatcher* m_eventDispatcher;
    bool m_running = false;
    bool m_visible = true;
    bool m_reorderChildDirty = false;
    bool m_isTransitionFinished = false;
};

}  // namespace lumo2d
