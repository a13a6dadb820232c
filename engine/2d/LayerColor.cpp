/*
 * Draws a flat rectangle through the renderer's command queue. The init methods set colour,
 * blending, corners and shader; later size and colour changes refresh the corner arrays through
 * setContentSize and updateColor. On each visit draw queues a command and transforms the corners,
 * and the command then runs onDraw, which sends both arrays to OpenGL.
 */
#include "engine/2d/LayerColor.h"

#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Vec4.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace lumo2d {

LayerColor* LayerColor::create() {
    auto* layer = new LayerColor();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor::~LayerColor() = default;

std::string LayerColor::getDescription() const {
    return formatString("<LayerColor | Tag = %d>", m_tag);
}

bool LayerColor::init() {
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    m_displayedColor = m_realColor = Color3B(color.r, color.g, color.b);
    m_displayedOpacity = m_realOpacity = color.a;
    // Layer::init has already set a content size, so the corners are cleared here and written
    // again by setContentSize below.
    for (Vec2& corner : m_squareVertices) {
        corner = Vec2(0, 0);
    }
    // This call is virtual: a subclass's override runs during initialisation, so the fields it
    // reads must be set before it enters this method.
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

// The corners are written before the base call because the base returns early when the size is
// unchanged. Corner 0 and the other zero coordinates stay as initWithColor left them.
void LayerColor::setContentSize(const Size& size) {
    m_squareVertices[1].x = size.width;
    m_squareVertices[2].y = size.height;
    m_squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor() {
    const Color4F color(m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f, m_displayedColor.b / 255.0f,
                        m_displayedOpacity / 255.0f);
    for (Color4F& corner : m_squareColors) {
        corner = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    m_customCommand.init(m_globalZOrder);
    // The command is a member and its function captures this, so the layer must stay alive until
    // the renderer has run it.
    m_customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&m_customCommand);
    for (int i = 0; i < 4; ++i) {
        Vec4 corner(m_squareVertices[i].x, m_squareVertices[i].y, m_positionZ, 1);
        m_modelViewTransform.transformVector(&corner);
        // Dividing by w turns the homogeneous result back into a plain 3D point.
        m_noMVPVertices[i] = Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgramState()->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    // The renderer's batches may leave their vertex array object and buffer bound; these arrays are
    // the client's.
    GL::bindVAO(0);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With buffer 0 bound, the last argument is an address in client memory. Stride 0 means
    // tightly packed, so Vec3 must hold three floats and nothing else.
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, m_noMVPVertices);
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, m_squareColors);
    GL::blendFunc(m_blendFunc.src, m_blendFunc.dst);
    // The strip makes triangles 0-1-2 and 1-2-3, which is why the corners run bottom-left,
    // bottom-right, top-left, top-right.
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

}  // namespace lumo2d
