#pragma once
// A node with a second list of children, the protected ones, which the ordinary child operations
// never see: widgets keep their own renderers there, out of reach of code that edits their
// children. Protected children share the node's running state, colour and opacity cascades and
// drawing: ordinary children below z 0, protected children below z 0, the node, protected children
// from z 0, ordinary children from z 0. After each visit the node's order of arrival is 0, so it
// sorts before siblings of equal z-order. Main thread only.

#include "engine/2d/Node.h"

namespace lumo2d {

class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    // Clears each protected child's parent before letting it go, as for ordinary children.
    ~ProtectedNode() override;

    // A null child, or one that already has a parent, is refused with a log line.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    // The first protected child with the tag, or null.
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return m_protectedChildren; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeColor() override;

protected:
    ProtectedNode() = default;

    // Sorts both child lists, then visits them and draws the node in the drawing order above, with
    // the model-view transform that the visit has brought up to date.
    void visitInDrawingOrder(Renderer* renderer, uint32_t flags);

    Vector<Node*> m_protectedChildren;
    bool m_reorderProtectedChildDirty = false;
};

}  // namespace lumo2d
