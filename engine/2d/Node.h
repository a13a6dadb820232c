/*
 * Holds the state and interface that scene objects share. Position, scale, rotation, skew and
 * anchor are plain fields; getNodeToParentTransform turns them into a matrix on demand and keeps
 * it until the dirty flag is set again. World matrices are not kept but multiplied together along
 * the parent links at each call. Many short methods forward to one virtual method, so a derived
 * class has a single place to override. Color and opacity exist twice, as a node's own value and
 * as the displayed one.
 */
#pragma once
// The element of the scene graph. A node places itself in its parent through one cached matrix,
// keeps its children in z-order (equal z-orders in order of arrival), follows the running state of
// the tree it is in, and pauses, resumes and removes its updates, actions and listeners together
// with itself. Its links to the scheduler, action manager and event dispatcher are the director's,
// taken when the node is made. Main thread only.

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"
#include "engine/base/Vector.h"

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <string>

namespace lumo2d {

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class EventDispatcher;
class GLProgramState;
class PhysicsBody;
class Renderer;
class Scene;
class Scheduler;

// Lifetime is counted through Ref, so a node can be destroyed by the call that drops its last
// reference, even inside one of its own methods. ParticleSystem::update returns straight after
// removing itself for that reason.
class Node : public Ref {
public:
    // Flags a visit hands down: the transform changed, the content size changed.
    enum { FLAGS_TRANSFORM_DIRTY = 1 << 0, FLAGS_CONTENT_SIZE_DIRTY = 1 << 1 };

    static Node* create();
    // The process-wide order-of-arrival counter: each arrival takes its value, then increments it.
    static int32_t& globalOrderOfArrival();

    ~Node() override;

    virtual std::string getDescription() const;

    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the number and does nothing else: the parent is not told and no sort is requested
    // here. Code that uses it has to see to the order of the siblings itself.
    virtual void _setLocalZOrder(int z) { m_localZOrder = z; }
    virtual int getLocalZOrder() const { return m_localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return m_globalZOrder; }

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return m_scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return m_scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return m_scaleZ; }
    virtual void setScale(float scale);
    // Answers with the x factor alone. For a node with factors 2 and 3 it gives 2, so read
    // getScaleX and getScaleY where the two may differ.
    virtual float getScale() const { return m_scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return m_position; }
    virtual const Vec2& getNormalizedPosition() const { return m_normalizedPosition; }
    // Goes through the Vec2 overload, as setPositionX and setPositionY do, so overriding that one
    // covers these float versions too.
    virtual void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    virtual float getPositionX() const { return m_position.x; }
    virtual void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual float getPositionY() const { return m_position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(m_position.x, m_position.y, m_positionZ); }
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return m_positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return m_skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return m_skewY; }

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return m_contentSize; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return m_visible; }

    virtual void setRotation(float rotation);
    // Reads one of the two z angles. While m_rotationZ_X and m_rotationZ_Y differ the node is
    // sheared, and angles of 30 and 0 are reported as 30.
    virtual float getRotation() const { return m_rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(m_rotationX, m_rotationY, m_rotationZ_X); }
    virtual void setRotationSkewX(float rotationX);
    // Belongs to the skewed z rotation, not to the tilt about the x axis: getRotationX reads
    // m_rotationZ_X, while the tilt is m_rotationX and appears in getRotation3D.
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return m_rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return m_rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    // With the flag on, getNodeToParentTransform adds the anchor in points to the position before
    // it subtracts the turned and scaled anchor. At position (10, 10), anchor (5, 5) points, scale
    // 1 and no rotation or skew, the origin falls on (10, 10) with the flag and on (5, 5) without.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    // A null child, or one that already has a parent, is refused with a log line.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls `callback` with each child whose name matches `name` (a whole-name ECMAScript pattern)
    // until it returns true. "//" in front searches all descendants; "a/b" searches b below each a;
    // "x/.." finds x among grandchildren under alphanumeric parents. A bad pattern throws.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    // Hands out the list itself, not a copy. Inserting or erasing through it goes past addChild
    // and removeChild, so the child's parent link and running state are not brought along.
    virtual Vector<Node*>& getChildren() { return m_children; }
    virtual const Vector<Node*>& getChildren() const { return m_children; }
    virtual ssize_t getChildrenCount() const { return static_cast<ssize_t>(m_children.size()); }
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return m_parent; }
    virtual const Node* getParent() const { return m_parent; }
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    // May release the last reference to `child`. A caller that still needs the child afterwards
    // has to hold a reference of its own.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual int getTag() const { return m_tag; }
    virtual void setTag(int tag) { m_tag = tag; }
    virtual std::string getName() const { return m_name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return m_userData; }
    virtual const void* getUserData() const { return m_userData; }
    // Stores the bare address: nothing is counted or copied, so whoever sets it keeps the data
    // alive for as long as it is read.
    virtual void setUserData(void* userData) { m_userData = userData; }
    virtual Ref* getUserObject() { return m_userObject; }
    virtual const Ref* getUserObject() const { return m_userObject; }
    virtual void setUserObject(Ref* userObject);

    virtual bool isRunning() const { return m_running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();

    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    // `parentFlags` combines the FLAGS_ bits: 1 for a changed transform, 2 for a changed content
    // size, 3 for both.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    virtual Scene* getScene() const;
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return m_actionManager; }
    virtual const ActionManager* getActionManager() const { return m_actionManager; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return m_scheduler; }
    virtual const Scheduler* getScheduler() const { return m_scheduler; }

    virtual void update(float delta);
    virtual void updateTransform();

    // Components by name; the container is made by the first add.
    virtual Component* getComponent(const std::string& name);
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual void removeAllComponents();

    // The reference points at the cached member, whose contents change with the next rebuild; copy
    // it to keep a placement. The world versions return by value because they are computed anew at
    // each call.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // Reads m_realOpacity, not the displayed value. The two are separate fields and may differ
    // under a parent that hands its opacity down. Color has the same pair.
    virtual uint8_t getOpacity() const { return m_realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return m_cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return m_realColor; }
    virtual const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return m_cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual bool init() { return true; }

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    virtual void updateColor() {}

    virtual void updatePhysicsBodyPosition(Scene* scene);
    virtual void updatePhysicsBodyRotation(Scene* scene);
    virtual void updatePhysicsBodyScale(Scene* scene);

    // Stores the tie-breaker without requesting a sort. Of two children with z-order 0 and
    // arrivals 3 and 7, the one with 3 comes first.
    void setOrderOfArrival(int orderOfArrival) { m_orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return m_orderOfArrival; }

    GLProgramState* getGLProgramState() const { return m_glProgramState; }
    void setGLProgramState(GLProgramState* glProgramState);

    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();

    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();

    void pause();
    void resume();

    PhysicsBody* getPhysicsBody() const { return m_physicsBody; }
    void setPhysicsBody(PhysicsBody* body);

    // Copies `additionalTransform`, applied after the node's own; null stops applying it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    // The right-hand matrix acts on a point first: node, then parent. With a node moved by 5 along
    // x and a parent matrix that moves by 100, the node's origin ends at 105.
    Mat4 transform(const Mat4& parentTransform) const { return parentTransform * getNodeToParentTransform(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    const Mat4& getModelViewTransform() const { return m_modelViewTransform; }

    // Each of these four setters replaces the earlier callback rather than adding one. What the
    // callable captures by value lives until it is replaced or the node is destroyed, so a counted
    // reference to the node itself in there would keep the node alive.
    void setOnEnterCallback(const std::function<void()>& callback) { m_onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { m_onExitCallback = callback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        m_onEnterTransitionDidFinishCallback = callback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
        m_onExitTransitionDidStartCallback = callback;
    }

protected:
    Node();

    // Marks the transform dirty: updated, dirty and inverse dirty.
    void markTransformDirty() const;
    void updatePhysicsHooks();
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void detachChild(Node* child, ssize_t childIndex, bool doCleanup);
    // A child just given this node as parent: entered when this node runs, then cascaded into.
    void joinChild(Node* child);
    // A child leaving this node: exited when this node runs, cleaned up when asked, parent cleared.
    void leaveChild(Node* child, bool doCleanup);
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // When `dirty`: sorts `children` by z-order, then order of arrival, and clears `dirty`. Equal
    // keys keep their order: a sprite batch node gives the sprites it has placed arrival 0.
    static void sortChildren(Vector<Node*>& children, bool& dirty);

    // Tilt angles in degrees about the x and y axes. The matrix skips the product for an angle
    // that is exactly 0.
    float m_rotationX = 0.0f;
    float m_rotationY = 0.0f;
    // Degrees, positive turning clockwise with y up. m_rotationZ_Y turns the node's x axis and
    // m_rotationZ_X its y axis; equal values give a plain rotation. At 90 for both, the x axis
    // points along (0, -1).
    float m_rotationZ_X = 0.0f;
    float m_rotationZ_Y = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_scaleZ = 1.0f;
    Vec2 m_position;
    float m_positionZ = 0.0f;
    Vec2 m_normalizedPosition;
    bool m_usingNormalizedPosition = false;
    // Degrees fed to a tangent, which grows without limit towards 90: 45 gives 1, 89 gives about
    // 57. A nonzero value in either also moves the anchor step of the matrix to after the skew.
    float m_skewX = 0.0f;
    float m_skewY = 0.0f;
    // In the node's own units, before scale: getNodeToParentTransform multiplies by m_scaleX and
    // m_scaleY itself, so a scaled value stored here would be scaled twice.
    Vec2 m_anchorPointInPoints;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    bool m_contentSizeDirty = false;
    Mat4 m_modelViewTransform;
    // The cache behind the const getters, hence mutable. Its contents count while m_transformDirty
    // is false; that flag starts true so that the first read builds the matrix.
    mutable Mat4 m_transform;
    mutable bool m_transformDirty = true;
    mutable Mat4 m_inverse;
    // Kept apart from m_transformDirty so that the inversion is paid for when
    // getParentToNodeTransform asks. A write to m_transform that leaves this false would leave a
    // stale inverse in use.
    mutable bool m_inverseDirty = true;
    Mat4 m_additionalTransform;
    bool m_useAdditionalTransform = false;
    // Outlives a rebuild: getNodeToParentTransform clears m_transformDirty but not this flag, so a
    // read in between does not hide that the placement changed.
    mutable bool m_transformUpdated = true;
    int m_localZOrder = 0;
    float m_globalZOrder = 0.0f;
    Vector<Node*> m_children;
    // Null at the top of a tree. The world transforms follow this link until they meet null, so a
    // node must not become its own ancestor.
    Node* m_parent = nullptr;
    int m_tag = -1;
    std::string m_name;
    size_t m_hashOfName = 0;
    void* m_userData = nullptr;
    Ref* m_userObject = nullptr;
    GLProgramState* m_glProgramState = nullptr;
    int m_orderOfArrival = 0;
    // These three have no initializer here, so the constructor has to set them before anything
    // reads them.
    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    EventDispatcher* m_eventDispatcher;
    bool m_running = false;
    bool m_visible = true;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_reorderChildDirty = false;
    bool m_isTransitionFinished = false;
    int m_scriptHandler = 0;
    int m_updateScriptHandler = 0;
    int m_scriptType = 0;
    ComponentContainer* m_componentContainer = nullptr;  // owned
    PhysicsBody* m_physicsBody = nullptr;
    float m_physicsScaleStartX = 1.0f;
    float m_physicsScaleStartY = 1.0f;
    uint8_t m_displayedOpacity = 255;
    uint8_t m_realOpacity = 255;
    Color3B m_displayedColor = Color3B::WHITE;
    Color3B m_realColor = Color3B::WHITE;
    bool m_cascadeColorEnabled = false;
    bool m_cascadeOpacityEnabled = false;
    std::function<void()> m_onEnterCallback;
    std::function<void()> m_onExitCallback;
    std::function<void()> m_onEnterTransitionDidFinishCallback;
    std::function<void()> m_onExitTransitionDidStartCallback;
};

// The child order: local z-order, then order of arrival.
bool nodeComparisonLess(Node* n1, Node* n2);

}  // namespace lumo2d
