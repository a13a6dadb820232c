/*
 * Draws point lists at once through one shared program, which is fetched on the first draw and
 * kept until free. The public drawing calls differ in primitive mode and colour and end in one
 * helper, which binds the program, sets the uniforms, points the position attribute at the
 * caller's array and reports one batch to the renderer.
 */
#include "engine/2d/DrawPrimitives.h"

#include "engine/base/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace lumo2d::DrawPrimitives {

namespace {

bool s_initialized = false;
GLProgram* s_shader = nullptr;  // retained
GLint s_colorLocation = -1;
GLint s_pointSizeLocation = -1;
const Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);

void drawPoints(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color, GLenum mode) {
    lazy_init();
    if (s_shader == nullptr || poli == nullptr || numberOfPoints == 0) {
        return;
    }
    // The program has to be current before the uniforms are set, since GL applies them to the
    // current program.
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    s_shader->setUniformLocationWith4fv(s_colorLocation, &color.r, 1);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // Stride 0 means tightly packed, so a Vec2 must be exactly two floats.
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, poli);
    gl.glDrawArrays(mode, 0, static_cast<GLsizei>(numberOfPoints));
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(numberOfPoints);
}

}  // namespace

void lazy_init() {
    if (s_initialized) {
        return;
    }
    s_shader = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (s_shader == nullptr) {
        // The flag stays false, so the next draw tries again.
        return;
    }
    s_shader->retain();
    s_colorLocation = s_shader->getUniformLocation("u_color");
    s_pointSizeLocation = s_shader->getUniformLocation("u_pointSize");
    s_initialized = true;
}

void free() {
    if (s_shader != nullptr) {
        s_shader->release();
        s_shader = nullptr;
    }
    s_initialized = false;
}

// The fan joins each edge to the first point, which fills convex outlines.
void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color) {
    drawPoints(poli, numberOfPoints, color, GL_TRIANGLE_FAN);
}

void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
    // The corners follow the outline, as the fan needs: (0,0) and (10,5) give (0,0), (10,0),
    // (10,5), (0,5).
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon) {
    drawPoints(poli, numberOfPoints, s_color, closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP);
}

}  // namespace lumo2d::DrawPrimitives
