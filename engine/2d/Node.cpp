/*
 * Keeps a tree of nodes and carries life-cycle events, drawing, and displayed colour and opacity
 * down it. Setters mostly store a value and raise dirty flags; the next visit sorts the children,
 * rebuilds the matrices that need it and draws in z-order. Entering and leaving the running state
 * resumes and pauses the node's actions, schedules and listeners, which live in managers the node
 * shares and retains. A parent holds its children in its list, while a child's link back is a
 * plain pointer that must be cleared when they part.
 */
#include "engine/2d/Node.h"

#include "engine/2d/ActionManager.h"
#include "engine/2d/Scene.h"
#include "engine/base/ComponentContainer.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ScriptEngineManager.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgramState.h"

#include <algorithm>
#include <type_traits>

namespace lumo2d {

namespace {

// Room for the first few children is reserved at once, so small families do not make the list grow
// step by step.
constexpr ssize_t kChildrenReserve = 4;

// These values are passed to the script engine manager as plain integers, so renumbering them
// changes what it receives.
enum NodeScriptAction {
    kNodeOnEnter = 0,
    kNodeOnExit = 1,
    kNodeOnEnterTransitionDidFinish = 2,
    kNodeOnExitTransitionDidStart = 3,
    kNodeOnCleanup = 4
};

// Replaces a retained pointer. The new object is retained before the old one is released, so
// storing the object already in the slot cannot destroy it. Null empties the slot. The
// std::type_identity_t parameter takes no part in deduction, which lets callers pass a bare
// nullptr.
template <class T>
void retainAndStore(T*& slot, std::type_identity_t<T>* object) {
    if (object != nullptr) {
        object->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
}

// Sends a life-cycle event to the script engine the way the node's script type asks. Returns true
// when a guarded engine handled it (the node then stops there).
bool sendGuardedNodeEvent(Node* node, int scriptType, int action) {
    return scriptType == kScriptTypeGuarded && ScriptEngineManager::sendNodeEventGuarded(node, action);
}

// Callers use this after the node's own work is done, and it returns nothing, so a direct engine
// is told of the event but cannot stop it.
void sendDirectNodeEvent(Node* node, int scriptType, int action) {
    if (scriptType == kScriptTypeDirect) {
        ScriptEngineManager::sendNodeEventDirect(node, action);
    }
}

}  // namespace

// Orders by local z first and by arrival second. A node with z 0 and arrival 5 comes before one
// with z 0 and arrival 9, and both come before one with z 1 and arrival 2.
bool nodeComparisonLess(Node* n1, Node* n2) {
    return n1->getLocalZOrder() < n2->getLocalZOrder() ||
           (n1->getLocalZOrder() == n2->getLocalZOrder() && n1->getOrderOfArrival() < n2->getOrderOfArrival());
}

// One counter serves all nodes. It is returned by reference so that callers can take a number and
// advance it in one expression; the increment is not synchronised.
int32_t& Node::globalOrderOfArrival() {
    static int32_t s_globalOrderOfArrival = 1;
    return s_globalOrderOfArrival;
}

Node* Node::create() {
    Node* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    // A node that failed to initialise was never put in the autorelease pool, so it is deleted
    // directly.
    delete node;
    return nullptr;
}

// The three managers are retained so that the node can still call them in its destructor. The
// director must already have them, as they are used without a null check.
Node::Node() {
    Director* director = Director::getInstance();
    m_scheduler = director->getScheduler();
    m_scheduler->retain();
    m_actionManager = director->getActionManager();
    m_actionManager->retain();
    m_eventDispatcher = director->getEventDispatcher();
    m_eventDispatcher->retain();
    if (ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine()) {
        // The script type is read once, at construction, and later decides how life-cycle events
        // are sent.
        m_scriptType = engine->getScriptType();
    }
}

Node::~Node() {
    if (m_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine()) {
            engine->removeScriptHandler(m_updateScriptHandler);
        }
    }
    retainAndStore(m_userObject, nullptr);
    retainAndStore(m_glProgramState, nullptr);
    // Children retained elsewhere can outlive this node, so their back pointers are cleared. No
    // exit or cleanup event is sent to them here.
    for (Node* child : m_children) {
        child->m_parent = nullptr;
    }
    removeAllComponents();
    delete m_componentContainer;
    m_componentContainer = nullptr;
    setPhysicsBody(nullptr);
    retainAndStore(m_actionManager, nullptr);
    retainAndStore(m_scheduler, nullptr);
    // Listeners are removed while the dispatcher is still retained; it would otherwise be left
    // with entries for a destroyed node.
    m_eventDispatcher->removeEventListenersForTarget(this, false);
    retainAndStore(m_eventDispatcher, nullptr);
}

std::string Node::getDescription() const {
    return formatString("<Node | Tag = %d", m_tag);
}

// Marks the cached matrices as stale, and sets m_transformUpdated so that the next visit rebuilds
// the model-view matrix and tells the children to do the same.
void Node::markTransformDirty() const {
    m_transformUpdated = m_transformDirty = m_inverseDirty = true;
}

void Node::updatePhysicsHooks() {
    // The scene is looked up once and handed to all three updates. It can be null for a node
    // outside a scene.
    Scene* scene = getScene();
    updatePhysicsBodyScale(scene);
    updatePhysicsBodyPosition(scene);
    updatePhysicsBodyRotation(scene);
}

void Node::setLocalZOrder(int z) {
    if (m_localZOrder == z) {
        return;
    }
    m_localZOrder = z;
    if (m_parent != nullptr) {
        // Reordering also gives the node a new arrival number, so it lands after the siblings that
        // already have this z. Setting the same z again returns above and keeps its place.
        m_parent->reorderChild(this, z);
    }
    // The dispatcher is told because listeners with scene-graph priority follow the drawing order.
    m_eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder) {
    if (m_globalZOrder != globalZOrder) {
        m_globalZOrder = globalZOrder;
        // The global order affects listener order as well as drawing, but not the parent's child
        // list, so no reordering is requested.
        m_eventDispatcher->setDirtyForNode(this);
    }
}

void Node::setScaleX(float scaleX) {
    if (m_scaleX == scaleX) {
        return;
    }
    m_scaleX = scaleX;
    markTransformDirty();
    updatePhysicsHooks();
}

void Node::setScaleY(float scaleY) {
    if (m_scaleY == scaleY) {
        return;
    }
    m_scaleY = scaleY;
    markTransformDirty();
    updatePhysicsHooks();
}

void Node::setScaleZ(float scaleZ) {
    if (m_scaleZ == scaleZ) {
        return;
    }
    m_scaleZ = scaleZ;
    // Depth scale has no part in the physics updates, unlike the x and y scales.
    markTransformDirty();
}

void Node::setScale(float scale) {
    if (m_scaleX == scale && m_scaleY == scale && m_scaleZ == scale) {
        return;
    }
    m_scaleX = m_scaleY = m_scaleZ = scale;
    markTransformDirty();
    updatePhysicsHooks();
}

void Node::setScale(float scaleX, float scaleY) {
    if (m_scaleX == scaleX && m_scaleY == scaleY) {
        return;
    }
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    markTransformDirty();
    updatePhysicsHooks();
}

void Node::setPosition(const Vec2& position) {
    if (m_position.equals(position)) {
        return;
    }
    m_position = position;
    markTransformDirty();
    // An explicit position ends normalized positioning; otherwise processParentFlags would
    // overwrite it at the next content size change.
    m_usingNormalizedPosition = false;
    updatePhysicsBodyPosition(getScene());
}

void Node::setNormalizedPosition(const Vec2& position) {
    if (m_normalizedPosition.equals(position)) {
        return;
    }
    m_normalizedPosition = position;
    m_usingNormalizedPosition = true;
    markTransformDirty();
}

void Node::getPosition(float* x, float* y) const {
    *x = m_position.x;
    *y = m_position.y;
}

void Node::setPosition3D(const Vec3& position) {
    m_positionZ = position.z;
    setPosition(Vec2(position.x, position.y));
}

void Node::setPositionZ(float positionZ) {
    if (m_positionZ == positionZ) {
        return;
    }
    markTransformDirty();
    m_positionZ = positionZ;
    // Depth also becomes the global z-order: a positionZ of 5 sets the global order to 5 and
    // replaces a value set earlier.
    setGlobalZOrder(positionZ);
}

void Node::setSkewX(float skewX) {
    if (m_skewX != skewX) {
        m_skewX = skewX;
        markTransformDirty();
    }
}

void Node::setSkewY(float skewY) {
    if (m_skewY != skewY) {
        m_skewY = skewY;
        markTransformDirty();
    }
}

void Node::setAnchorPoint(const Vec2& point) {
    if (point.equals(m_anchorPoint)) {
        return;
    }
    m_anchorPoint = point;
    // The anchor in points is derived from both size and anchor, so setContentSize repeats this
    // sum. A 100 by 50 node with anchor (0.5, 0.5) gets (50, 25).
    m_anchorPointInPoints = Vec2(m_contentSize.width * m_anchorPoint.x, m_contentSize.height * m_anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size.equals(m_contentSize)) {
        return;
    }
    m_contentSize = size;
    m_anchorPointInPoints = Vec2(m_contentSize.width * m_anchorPoint.x, m_contentSize.height * m_anchorPoint.y);
    // The next visit turns this into a flag for the children, which makes those with normalized
    // positions work out their place again.
    m_contentSizeDirty = true;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible == m_visible) {
        return;
    }
    m_visible = visible;
    if (m_visible) {
        // A hidden node is skipped by visit and misses its parents' changes, so its matrix must be
        // rebuilt when it is shown again.
        markTransformDirty();
    }
}

void Node::setRotation(float rotation) {
    if (m_rotationZ_X == rotation) {
        return;
    }
    // Equal values give a plain rotation; setRotationSkewX and setRotationSkewY can set them
    // apart.
    m_rotationZ_X = m_rotationZ_Y = rotation;
    markTransformDirty();
    updatePhysicsBodyRotation(getScene());
}

void Node::setRotation3D(const Vec3& rotation) {
    if (m_rotationX == rotation.x && m_rotationY == rotation.y && m_rotationZ_X == rotation.z) {
        return;
    }
    markTransformDirty();
    m_rotationX = rotation.x;
    m_rotationY = rotation.y;
    m_rotationZ_X = m_rotationZ_Y = rotation.z;
}

void Node::setRotationSkewX(float rotationX) {
    if (m_rotationZ_X != rotationX) {
        m_rotationZ_X = rotationX;
        markTransformDirty();
    }
}

void Node::setRotationSkewY(float rotationY) {
    if (m_rotationZ_Y != rotationY) {
        m_rotationZ_Y = rotationY;
        markTransformDirty();
    }
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore != m_ignoreAnchorPointForPosition) {
        m_ignoreAnchorPointForPosition = ignore;
        markTransformDirty();
    }
}

void Node::setName(const std::string& name) {
    m_name = name;
    // getChildByName compares this hash before the text, so the name and the hash must change
    // together.
    m_hashOfName = std::hash<std::string>()(name);
}

void Node::setUserObject(Ref* userObject) {
    // The node retains its user object and releases the previous one; null just releases.
    retainAndStore(m_userObject, userObject);
}

void Node::setGLProgramState(GLProgramState* glProgramState) {
    if (glProgramState != m_glProgramState) {
        retainAndStore(m_glProgramState, glProgramState);
    }
}

// Children.

void Node::addChild(Node* child) {
    // Null is let through with a z-order of 0, so that addChildHelper can log it instead of it
    // being dereferenced here.
    addChild(child, child != nullptr ? child->m_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    // The child keeps the name it already has, since this path ends in setName.
    addChild(child, localZOrder, child != nullptr ? child->m_name : std::string());
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildHelper(child, localZOrder, tag, "", true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    // The tag of -1 is a filler: with setTag false the helper leaves the child's tag alone.
    addChildHelper(child, localZOrder, -1, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    // A child in two lists would be released twice; refuse it and change nothing.
    if (child == nullptr) {
        log("Node::addChild: the child is null");
        return;
    }
    if (child->m_parent != nullptr) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    if (m_children.empty()) {
        m_children.reserve(kChildrenReserve);
    }
    m_transformUpdated = true;
    // The child goes to the end of the list whatever its z-order; the next visit sorts it into
    // place.
    m_reorderChildDirty = true;
    m_children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    // Taking a new number places the child after earlier siblings of the same z.
    child->setOrderOfArrival(globalOrderOfArrival()++);
    // Joining comes last, because the child's enter callbacks may look at its parent, order, tag
    // or name.
    joinChild(child);
}

// Brings a new child up to the state of its parent. A running parent enters it at once, and one
// whose transition is over sends that event too; otherwise the child gets them along with its
// parent later.
void Node::joinChild(Node* child) {
    if (m_running) {
        child->onEnter();
        if (m_isTransitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
    if (m_cascadeColorEnabled) {
        // This recomputes the whole family, not just the new child, from the parent's displayed
        // colour.
        updateCascadeColor();
    }
    if (m_cascadeOpacityEnabled) {
        updateCascadeOpacity();
    }
}

// With duplicate tags the first match in list order wins, and sorting the children can change
// which one that is. No match gives null.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children) {
        if (child != nullptr && child->m_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    size_t hash = std::hash<std::string>()(name);
    for (Node* child : m_children) {
        // The hash rules out most names cheaply; the text comparison settles collisions.
        if (child->m_hashOfName == hash && child->m_name == name) {
            return child;
        }
    }
    return nullptr;
}

// The parent is not retained, as that would make a cycle with the child list. The transform is
// marked stale because it now hangs from another matrix.
void Node::setParent(Node* parent) {
    m_parent = parent;
    markTransformDirty();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent != nullptr) {
        m_parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (m_children.empty()) {
        return;
    }
    // A node that is not a child of this one is ignored without a message.
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found != m_children.end()) {
        detachChild(child, found - m_children.begin(), cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

// Exit events come before cleanup, and the parent link is cleared last, so callbacks can still
// reach the parent and the scene.
void Node::leaveChild(Node* child, bool doCleanup) {
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, a child that left a running parent keeps its actions and schedules paused,
    // and they resume if it is added again.
    if (doCleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
}

void Node::detachChild(Node* child, ssize_t childIndex, bool doCleanup) {
    // The index was found before the callbacks in here run, so they must not add or remove
    // children of this node.
    leaveChild(child, doCleanup);
    // Erasing may drop the last reference, so the child must not be used after this.
    m_children.erase(static_cast<size_t>(childIndex));
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The list is walked while exit callbacks run, so they must not change it. It is emptied in
    // one step once every child has left.
    for (Node* child : m_children) {
        leaveChild(child, cleanup);
    }
    m_children.clear();
}

// Marks the order as stale and leaves the sorting to the next visit, so many changes in a frame
// cost one sort.
void Node::reorderChild(Node* child, int zOrder) {
    m_reorderChildDirty = true;
    child->setOrderOfArrival(globalOrderOfArrival()++);
    child->_setLocalZOrder(zOrder);
}

void Node::sortChildren(Vector<Node*>& children, bool& dirty) {
    if (dirty) {
        // Clearing the flag afterwards lets later visits skip the sort until a child is added or
        // reordered.
        std::stable_sort(children.begin(), children.end(), nodeComparisonLess);
        dirty = false;
    }
}

void Node::sortAllChildren() {
    sortChildren(m_children, m_reorderChildDirty);
}

// Life cycle.

void Node::onEnter() {
    if (m_onEnterCallback) {
        m_onEnterCallback();
    }
    // When a guarded engine handles the event, the steps below are skipped here: the children are
    // not entered and m_running stays as it was.
    if (sendGuardedNodeEvent(this, m_scriptType, kNodeOnEnter)) {
        return;
    }
    // Until the transition ends, children added to this node are entered but do not get the
    // finished event; they receive it with the rest.
    m_isTransitionFinished = false;
    for (Node* child : m_children) {
        child->onEnter();
    }
    // Actions and updates added before the node was running were registered as paused, and this
    // starts them.
    resume();
    m_running = true;
    sendDirectNodeEvent(this, m_scriptType, kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
    if (m_onEnterTransitionDidFinishCallback) {
        m_onEnterTransitionDidFinishCallback();
    }
    if (sendGuardedNodeEvent(this, m_scriptType, kNodeOnEnterTransitionDidFinish)) {
        return;
    }
    // Set before the children are told, so a child added to this node from here on gets the event
    // through joinChild.
    m_isTransitionFinished = true;
    for (Node* child : m_children) {
        child->onEnterTransitionDidFinish();
    }
    sendDirectNodeEvent(this, m_scriptType, kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
    if (m_onExitTransitionDidStartCallback) {
        m_onExitTransitionDidStartCallback();
    }
    // The node's own callback has already run by now; a guarded engine can hold back the
    // children's events but not that.
    if (sendGuardedNodeEvent(this, m_scriptType, kNodeOnExitTransitionDidStart)) {
        return;
    }
    for (Node* child : m_children) {
        child->onExitTransitionDidStart();
    }
    sendDirectNodeEvent(this, m_scriptType, kNodeOnExitTransitionDidStart);
}

void Node::onExit() {
    if (m_onExitCallback) {
        m_onExitCallback();
    }
    if (sendGuardedNodeEvent(this, m_scriptType, kNodeOnExit)) {
        return;
    }
    // The node stops before its children exit, the reverse of onEnter, where the children enter
    // before the parent counts as running.
    pause();
    m_running = false;
    for (Node* child : m_children) {
        child->onExit();
    }
    sendDirectNodeEvent(this, m_scriptType, kNodeOnExit);
}

// Drops the actions and schedules for good, here and in the whole subtree, whereas onExit just
// pauses them.
void Node::cleanup() {
    stopAllActions();
    m_scheduler->unscheduleAllForTarget(this);
    // Cleanup is sent directly whatever the script type, so a guarded engine cannot stop it from
    // reaching the children.
    if (m_scriptType != kScriptTypeNone) {
        ScriptEngineManager::sendNodeEventDirect(this, kNodeOnCleanup);
    }
    for (Node* child : m_children) {
        child->cleanup();
    }
}

Scene* Node::getScene() const {
    // Climbs the parent links; reaching a plain node that has no parent gives null.
    return m_parent != nullptr ? m_parent->getScene() : nullptr;
}

// Drawing.

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::draw() {
    Director* director = Director::getInstance();
    // Uses the matrix left by the last visit, so it is current only if nothing has moved since.
    draw(director->getRenderer(), m_modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit() {
    Director* director = Director::getInstance();
    // Starts from the matrix on top of the director's stack. The dirty flag forces a rebuild,
    // since that matrix may differ from the one used last time.
    Mat4 parentTransform = director->getMatrix(Director::MatrixStackType::MODELVIEW);
    visit(director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

// Combines the parent's flags with the node's own changes, refreshes the model-view matrix if
// needed and returns the flags to pass to the children. A change anywhere thus reaches the whole
// subtree below it.
uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    flags |= m_transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0;
    flags |= m_contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0;

    // A normalized position is a fraction of the parent's size: (0.5, 0.5) in an 800 by 600 parent
    // gives (400, 300).
    if (m_usingNormalizedPosition && (flags & FLAGS_CONTENT_SIZE_DIRTY) != 0 && m_parent != nullptr) {
        const Size& size = m_parent->getContentSize();
        m_position.x = m_normalizedPosition.x * size.width;
        m_position.y = m_normalizedPosition.y * size.height;
        // The position was written directly, so the cached transform must be marked stale before
        // the matrix is rebuilt below.
        markTransformDirty();
    }
    // With neither flag set, the matrix from the previous visit is still right and is kept.
    if ((flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) != 0) {
        m_modelViewTransform = transform(parentTransform);
    }
    // Cleared after the rebuild, which also takes back the mark made above for a normalized
    // position.
    m_transformUpdated = false;
    m_contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returning before the flags are processed keeps this node's pending changes for the visit
    // after it is shown.
    if (!m_visible) {
        return;
    }
    uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    // Code that reads the director's stack while this node or its children draw finds this node's
    // matrix there; the pop at the end restores the parent's.
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, m_modelViewTransform);

    if (!m_children.empty()) {
        // Sorting must come first, because the two loops below split the list at z-order 0.
        // Children with z -1, 0 and 2 are drawn as -1, this node, 0, 2.
        sortAllChildren();
        size_t i = 0;
        for (; i < m_children.size(); ++i) {
            Node* child = m_children[i];
            if (child == nullptr || child->m_localZOrder >= 0) {
                break;
            }
            child->visit(renderer, m_modelViewTransform, flags);
        }
        draw(renderer, m_modelViewTransform, flags);
        for (; i < m_children.size(); ++i) {
            m_children[i]->visit(renderer, m_modelViewTransform, flags);
        }
    } else {
        draw(renderer, m_modelViewTransform, flags);
    }
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// Scheduler, actions and listeners.

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher != m_eventDispatcher) {
        // Listeners are dropped from the old dispatcher, not moved to the new one. The new
        // dispatcher must not be null, since other methods use it unchecked.
        m_eventDispatcher->removeEventListenersForTarget(this, false);
        retainAndStore(m_eventDispatcher, dispatcher);
    }
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager != m_actionManager) {
        // Actions are registered with the old manager, so they are stopped while it is still in
        // place; they do not carry over.
        stopAllActions();
        retainAndStore(m_actionManager, actionManager);
    }
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler != m_scheduler) {
        // Schedules are lost with the change as well and must be set up again on the new
        // scheduler.
        m_scheduler->unscheduleAllForTarget(this);
        retainAndStore(m_scheduler, scheduler);
    }
}

Action* Node::runAction(Action* action) {
    // The last argument asks for a paused start while the node is not running; onEnter resumes it
    // through resume.
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAction(Action* action) {
    m_actionManager->removeAction(action);
}

void Node::stopAllActions() {
    m_actionManager->removeAllActionsFromTarget(this);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // As with actions, an update scheduled before the node enters waits for resume.
    m_scheduler->scheduleUpdate(this, priority, !m_running);
}

void Node::unscheduleUpdate() {
    m_scheduler->unscheduleUpdate(this);
    if (m_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine()) {
            engine->removeScriptHandler(m_updateScriptHandler);
        }
        // Zero means no handler, so neither update nor the destructor uses the removed one again.
        m_updateScriptHandler = 0;
    }
}

void Node::update(float delta) {
    if (m_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine()) {
            // The event data lives on the stack and is valid only during sendEvent.
            SchedulerScriptData data{m_updateScriptHandler, delta, nullptr};
            ScriptEvent event{kScheduleEvent, &data};
            engine->sendEvent(&event);
        }
    }
    // Components are updated after the script handler, and a node without them has no container at
    // all.
    if (m_componentContainer != nullptr && !m_componentContainer->isEmpty()) {
        m_componentContainer->visit(delta);
    }
}

Component* Node::getComponent(const std::string& name) {
    return m_componentContainer != nullptr ? m_componentContainer->get(name) : nullptr;
}

bool Node::addComponent(Component* component) {
    if (m_componentContainer == nullptr) {
        // The container is made for the first component and stays until the node is destroyed,
        // even if it becomes empty.
        m_componentContainer = new ComponentContainer(this);
    }
    return m_componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name) {
    return m_componentContainer != nullptr && m_componentContainer->remove(name);
}

void Node::removeAllComponents() {
    if (m_componentContainer != nullptr) {
        m_componentContainer->removeAll();
    }
}

void Node::updateTransform() {
    for (Node* child : m_children) {
        child->updateTransform();
    }
}

// Pauses this node alone. When a subtree leaves the scene, each child is paused by its own onExit.
void Node::pause() {
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
    m_eventDispatcher->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    m_eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == m_physicsBody) {
        return;
    }
    // The scale at the moment the body is attached is kept beside it. The body itself is stored as
    // a plain pointer and not retained here.
    m_physicsScaleStartX = m_scaleX;
    m_physicsScaleStartY = m_scaleY;
    m_physicsBody = body;
}

void Node::updatePhysicsBodyPosition(Scene* scene) {
    // This version passes the call down with the scene already found, so the children need not
    // search for it again.
    for (Node* child : m_children) {
        child->updatePhysicsBodyPosition(scene);
    }
}

void Node::updatePhysicsBodyRotation(Scene* scene) {
    for (Node* child : m_children) {
        child->updatePhysicsBodyRotation(scene);
    }
}

void Node::updatePhysicsBodyScale(Scene* scene) {
    for (Node* child : m_children) {
        child->updatePhysicsBodyScale(scene);
    }
}

// Opacity and colour.

void Node::setOpacity(uint8_t opacity) {
    m_displayedOpacity = m_realOpacity = opacity;
    // The value just shown is provisional: this call scales it by the parent's opacity if the
    // parent cascades.
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is cut down to a whole number: 128 under a parent at 128 gives 64.25, stored as
    // 64.
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255.0);
    // Subclasses such as LayerColor copy the displayed values in updateColor, so it must follow
    // the assignment.
    updateColor();
    if (m_cascadeOpacityEnabled) {
        for (Node* child : m_children) {
            child->updateDisplayedOpacity(m_displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    if (m_cascadeOpacityEnabled == cascadeOpacityEnabled) {
        return;
    }
    m_cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    // 255 is the neutral factor, used when there is no parent or the parent does not cascade.
    uint8_t parentOpacity = 255;
    if (m_parent != nullptr && m_parent->isCascadeOpacityEnabled()) {
        parentOpacity = m_parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    m_displayedOpacity = m_realOpacity;
    for (Node* child : m_children) {
        // Passing 255 removes this node's share, so each child shows its own opacity again and
        // hands that on if it cascades.
        child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color) {
    m_displayedColor = m_realColor = color;
    updateCascadeColor();
}

// Each channel is multiplied by the parent's and cut down: 200 under 100 gives 78.4, stored as 78.
// The real colour is untouched, so repeated updates do not darken the node.
void Node::updateDisplayedColor(const Color3B& parentColor) {
    m_displayedColor.r = static_cast<uint8_t>(m_realColor.r * parentColor.r / 255.0);
    m_displayedColor.g = static_cast<uint8_t>(m_realColor.g * parentColor.g / 255.0);
    m_displayedColor.b = static_cast<uint8_t>(m_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (m_cascadeColorEnabled) {
        for (Node* child : m_children) {
            child->updateDisplayedColor(m_displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
    if (m_cascadeColorEnabled == cascadeColorEnabled) {
        return;
    }
    // The switch governs what this node passes to its children; whether it takes on its parent's
    // colour depends on the parent's switch.
    m_cascadeColorEnabled = cascadeColorEnabled;
    if (m_cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor() {
    // White leaves each channel unchanged, so a node without a cascading parent shows its real
    // colour.
    Color3B parentColor = Color3B::WHITE;
    if (m_parent != nullptr && m_parent->isCascadeColorEnabled()) {
        parentColor = m_parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    for (Node* child : m_children) {
        // White takes this node's tint off the children; their own real colours were never
        // altered.
        child->updateDisplayedColor(Color3B::WHITE);
    }
}

}  // namespace lumo2d
