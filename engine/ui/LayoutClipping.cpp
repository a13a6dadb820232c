// The panel's clipping: the visit and render commands of stencil and scissor clipping, the stencil
// shape, the scissor rectangle and the clipping switches.

#include "engine/2d/DrawNode.h"
#include "engine/2d/DrawPrimitives.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/Layout.h"

namespace lumo2d::ui {

namespace {

// The stencil layer of the clipping panel being drawn, shared by all panels; -1 outside them.
int32_t s_layoutStencilLayer = -1;

GLuint layoutStencilQuery(GLenum name) {
    GLint value = 0;
    plat::gl::api().glGetIntegerv(name, &value);
    return static_cast<GLuint>(value);
}

}  // namespace

// The counter moves in the render callbacks, not during the visit, so this value says something
// about a panel just while the renderer plays that panel's commands.
int32_t Layout::getCurrentStencilLayer() {
    return s_layoutStencilLayer;
}

// Renderers are adapted and the layout pass runs before either clipping path, so the commands
// queued below use settled child positions. An invisible panel returns before doLayout, so a dirty
// layout stays marked until the panel is visible again.
void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) {
        return;
    }
    adaptRenderers();
    doLayout();
    if (!m_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (m_clippingType) {
        case ClippingType::STENCIL:
            stencilClippingVisit(renderer, parentTransform, parentFlags);
            break;
        case ClippingType::SCISSOR:
            scissorClippingVisit(renderer, parentTransform, parentFlags);
            break;
        default:
            break;  // draws nothing
    }
}

// Queues the work in the order the GL state needs: clear and set up this layer, draw the shape,
// switch to testing, draw the children, restore. Nothing touches GL here; the lambdas run when the
// renderer plays the group, so the panel must still exist then. Commands and saved state are
// members, one set per panel, so a second visit before the first is played would overwrite them.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, m_modelViewTransform);

    m_groupCommand.init(m_globalZOrder);
    renderer->addCommand(&m_groupCommand);
    renderer->pushGroup(m_groupCommand.getRenderQueueID());

    m_beforeVisitCmdStencil.init(m_globalZOrder);
    m_beforeVisitCmdStencil.func = [this] { onBeforeVisitStencil(); };
    renderer->addCommand(&m_beforeVisitCmdStencil);
    if (m_clippingStencil != nullptr) {
        m_clippingStencil->visit(renderer, m_modelViewTransform, flags);
    }
    m_afterDrawStencilCmd.init(m_globalZOrder);
    m_afterDrawStencilCmd.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&m_afterDrawStencilCmd);

    visitInDrawingOrder(renderer, flags);

    m_afterVisitCmdStencil.init(m_globalZOrder);
    m_afterVisitCmdStencil.func = [this] { onAfterVisitStencil(); };
    renderer->addCommand(&m_afterVisitCmdStencil);

    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// Claims the next layer and works out its masks. The outermost panel takes layer 0, with mask 1
// and m_maskLayerLe 1; a panel nested in it takes layer 1, with mask 2 and m_maskLayerLe 3; the
// next one gets 4 and 7. Each call needs its matching onAfterVisitStencil, or later panels start
// one layer too high.
void Layout::onBeforeVisitStencil() {
    ++s_layoutStencilLayer;
    const GLuint mask = 1u << (static_cast<uint32_t>(s_layoutStencilLayer) % 32u);
    m_maskLayerLe = mask | (mask - 1u);

    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_currentStencilEnabled = gl.glIsEnabled(GL_STENCIL_TEST) != GL_FALSE;
    m_currentStencilWriteMask = layoutStencilQuery(GL_STENCIL_WRITEMASK);
    m_currentStencilFunc = layoutStencilQuery(GL_STENCIL_FUNC);
    m_currentStencilRef = static_cast<GLint>(layoutStencilQuery(GL_STENCIL_REF));
    m_currentStencilValueMask = layoutStencilQuery(GL_STENCIL_VALUE_MASK);
    m_currentStencilFail = layoutStencilQuery(GL_STENCIL_FAIL);
    m_currentStencilPassDepthFail = layoutStencilQuery(GL_STENCIL_PASS_DEPTH_FAIL);
    m_currentStencilPassDepthPass = layoutStencilQuery(GL_STENCIL_PASS_DEPTH_PASS);

    gl.glEnable(GL_STENCIL_TEST);
    // From here on stencil writes reach this layer's bit alone, so neither the clear nor the shape
    // disturbs the bits of outer panels.
    gl.glStencilMask(mask);
    m_currentDepthWriteMask = GL_TRUE;
    gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &m_currentDepthWriteMask);
    // The clearing quad and the stencil shape must not leave depth values behind that would hide
    // the children.
    gl.glDepthMask(GL_FALSE);

    // Clears this layer's bit over the whole screen.
    gl.glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    // GL_NEVER makes every fragment fail, so the fail operation, the first argument, does the work
    // and no colour is written.
    gl.glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    // With both matrices at identity, the corners (-1, -1) and (1, 1) span the whole of clip
    // space, whatever the panel's transform or the camera.
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
    DrawPrimitives::drawSolidRect(Vec2(-1.0f, -1.0f), Vec2(1.0f, 1.0f), Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    director->popMatrix(Director::MatrixStackType::PROJECTION);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);

    // The stencil shape drawn next sets it.
    gl.glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    // Replacing stores the reference value, which is the mask, so the shape turns on exactly this
    // layer's bit. The shape's own commands must come next.
    gl.glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
}

// Turns from writing the shape to testing against it. With m_maskLayerLe 3, a pixel holding both
// bits passes, while one holding just bit 2 lies outside the outer panel and is rejected. The
// children leave the stencil values as they are.
void Layout::onAfterDrawStencil() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glDepthMask(m_currentDepthWriteMask);
    // Children draw only where this layer's bit and every outer layer's bit are set.
    gl.glStencilFunc(GL_EQUAL, static_cast<GLint>(m_maskLayerLe), m_maskLayerLe);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Puts back the state read in onBeforeVisitStencil, apart from the depth mask, which
// onAfterDrawStencil has already restored. For a nested panel this is the outer panel's test, so
// siblings drawn later are clipped by the outer panel again.
void Layout::onAfterVisitStencil() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glStencilFunc(m_currentStencilFunc, m_currentStencilRef, m_currentStencilValueMask);
    gl.glStencilOp(m_currentStencilFail, m_currentStencilPassDepthFail, m_currentStencilPassDepthPass);
    gl.glStencilMask(m_currentStencilWriteMask);
    if (!m_currentStencilEnabled) {
        gl.glDisable(GL_STENCIL_TEST);
    }
    --s_layoutStencilLayer;
}

// Rebuilds the stencil shape as a rectangle from the panel's origin, in its own space; the visit
// applies the transform. The old polygon is cleared first, as a shrunken panel would otherwise
// keep its former area. The green never shows, since the shape is drawn while the stencil test
// fails everywhere.
void Layout::setStencilClippingSize(const Size& size) {
    if (!m_clippingEnabled || m_clippingType != ClippingType::STENCIL || m_clippingStencil == nullptr) {
        return;
    }
    const Vec2 corners[] = {Vec2::ZERO, Vec2(size.width, 0.0f), Vec2(size.width, size.height), Vec2(0.0f, size.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    m_clippingStencil->clear();
    m_clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    m_beforeVisitCmdScissor.init(m_globalZOrder);
    m_beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&m_beforeVisitCmdScissor);
    // The qualified call matters: a plain visit would dispatch to Layout::visit and come back here
    // without end.
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    m_afterVisitCmdScissor.init(m_globalZOrder);
    m_afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&m_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_previousScissorEnabled = gl.glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    // The box is worth saving just when the test was on; otherwise onAfterVisitScissor switches
    // the test off and never reads it. It is kept as GL reports it, so it goes back through
    // glScissor without conversion from points.
    if (m_previousScissorEnabled) {
        GLfloat box[4] = {};
        gl.glGetFloatv(GL_SCISSOR_BOX, box);
        for (int i = 0; i < 4; ++i) {
            m_previousScissorBox[i] = static_cast<GLint>(box[i]);
        }
    }
    gl.glEnable(GL_SCISSOR_TEST);
    // GL holds a single scissor box, and setting one replaces the outer one instead of
    // intersecting with it. The rectangle therefore has to arrive already cut to the clipping
    // ancestor.
    const Rect& clippingRect = getClippingRect();
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                 clippingRect.size.height);
    }
}

void Layout::onAfterVisitScissor() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // An outer scissor panel goes on clipping the children drawn after this one.
    if (m_previousScissorEnabled) {
        gl.glScissor(m_previousScissorBox[0], m_previousScissorBox[1], m_previousScissorBox[2],
                     m_previousScissorBox[3]);
    } else {
        gl.glDisable(GL_SCISSOR_TEST);
    }
}

const Rect& Layout::getClippingRect() {
    if (!m_clippingRectDirty) {
        return m_clippingRect;
    }
    const Vec2 worldPos = convertToWorldSpace(Vec2::ZERO);  // the lower left corner
    const AffineTransform t = getNodeToWorldAffineTransform();
    // The matrix entries a and d act as the horizontal and vertical scale: a width of 200 with a
    // at 0.5 gives 100. Rotation and skew do not turn the rectangle.
    const float scissorWidth = m_contentSize.width * t.a;
    const float scissorHeight = m_contentSize.height * t.d;

    // Found afresh each time: a panel that left its clipping ancestor must not clip against it.
    Layout* clippingParent = nullptr;
    for (auto* parent = dynamic_cast<Layout*>(m_parent); parent != nullptr;
         parent = dynamic_cast<Layout*>(parent->getParent())) {
        if (parent->isClippingEnabled()) {
            clippingParent = parent;
            break;
        }
    }

    Rect rect(worldPos.x, worldPos.y, scissorWidth, scissorHeight);
    if (clippingParent != nullptr) {
        // This call recurses upwards, so the ancestor's rectangle is already cut to those above it
        // and one cut here is enough.
        const Rect parentRect = clippingParent->getClippingRect();
        // Each offset is measured from the uncut rectangle, so the cuts on opposite sides add up.
        // With an ancestor spanning 0 to 100 and a panel at -20 that is 150 wide, the left cut
        // gives origin 0 and width 130, and the right one takes 30 more, leaving 100.
        const float leftOffset = worldPos.x - parentRect.origin.x;
        if (leftOffset < 0.0f) {
            rect.origin.x = parentRect.origin.x;
            rect.size.width += leftOffset;
        }
        const float rightOffset = (worldPos.x + scissorWidth) - (parentRect.origin.x + parentRect.size.width);
        if (rightOffset > 0.0f) {
            rect.size.width -= rightOffset;
        }
        const float topOffset = (worldPos.y + scissorHeight) - (parentRect.origin.y + parentRect.size.height);
        if (topOffset > 0.0f) {
            rect.size.height -= topOffset;
        }
        const float bottomOffset = worldPos.y - parentRect.origin.y;
        if (bottomOffset < 0.0f) {
            rect.origin.y = parentRect.origin.y;
            rect.size.height += bottomOffset;
        }
        // A panel wholly outside its ancestor ends up negative: at 150, 50 wide, against an
        // ancestor ending at 100, the right cut of 100 leaves -50. Zero makes it clip everything.
        if (rect.size.width < 0.0f) {
            rect.size.width = 0.0f;
        }
        if (rect.size.height < 0.0f) {
            rect.size.height = 0.0f;
        }
    }
    m_clippingRect = rect;
    m_clippingRectDirty = false;
    return m_clippingRect;
}

// Scissor clipping needs the flag alone; stencil clipping also owns a shape node that lives as
// long as the flag is set. The flag is stored first because setStencilClippingSize does nothing
// while clipping is off.
void Layout::setClippingEnabled(bool able) {
    if (able == m_clippingEnabled) {
        return;
    }
    m_clippingEnabled = able;
    if (m_clippingType != ClippingType::STENCIL) {
        return;
    }
    if (able) {
        m_clippingStencil = DrawNode::create();
        // The shape is not added as a child, so it has to be entered and left by hand to match the
        // running state of the panel.
        if (m_running) {
            m_clippingStencil->onEnter();
        }
        m_clippingStencil->retain();
        setStencilClippingSize(m_contentSize);
    } else if (m_clippingStencil != nullptr) {
        if (m_running) {
            m_clippingStencil->onExit();
        }
        m_clippingStencil->release();
        m_clippingStencil = nullptr;
    }
}

// Clipping is switched off under the old type and on again under the new one, so the stencil node
// is released when leaving STENCIL and created when coming to it. Storing the type first would
// make setClippingEnabled skip that release.
void Layout::setClippingType(ClippingType type) {
    if (type == m_clippingType) {
        return;
    }
    const bool clipping = m_clippingEnabled;
    setClippingEnabled(false);
    m_clippingType = type;
    setClippingEnabled(clipping);
}

}  // namespace lumo2d::ui
