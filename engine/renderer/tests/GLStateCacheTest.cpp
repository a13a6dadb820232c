// The state cache against the recording driver: each row starts from a forgotten cache and lists
// the GL calls its steps must make, in order.

#include "engine/base/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// One case of the table. The steps run on the cache state that setUp leaves behind, and expected
// is the complete list of calls, so an empty list means that nothing may reach GL.
struct Row {
    const char* name;
    std::function<void()> setUp;  // calls not checked
    std::function<void()> steps;
    std::vector<std::string> expected;
};

TEST(GLStateCache, SkipsRepeatedStateChanges) {
    // In the texture rows the active unit matters. After setUp has bound on unit 3, rebinding
    // there needs no glActiveTexture, while going back to unit 0 does. Attribute masks hold one
    // bit per index: going from 1 to 7 enables 1 and 2, and 0 disables all three.
    const std::vector<Row> rows = {
        {"program twice", [] {}, [] { GL::useProgram(3), GL::useProgram(3); }, {"glUseProgram(0x3)"}},
        {"deleted program is forgotten",
         [] { GL::useProgram(3); },
         [] { GL::deleteProgram(3), GL::useProgram(3); },
         {"glDeleteProgram(0x3)", "glUseProgram(0x3)"}},
        {"blend off, on, repeated",
         [] {},
         [] {
             // Source one with destination zero is the same as no blending, so it becomes
             // glDisable. The next function has to enable blending again, and its repeat makes no
             // call.
             GL::blendFunc(GL_ONE, GL_ZERO);
             GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
             GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         },
         {"glDisable(0xBE2)", "glEnable(0xBE2)", "glBlendFunc(0x302, 0x303)"}},
        {"texture units",
         [] { GL::bindTexture2DN(2, 9); },
         [] { GL::bindTexture2DN(1, 5), GL::bindTexture2DN(1, 5), GL::bindTexture2D(6); },
         {"glActiveTexture(0x84C1)", "glBindTexture(0xDE1, 0x5)", "glActiveTexture(0x84C0)",
          "glBindTexture(0xDE1, 0x6)"}},
        {"deleted texture is forgotten on every unit",
         [] { GL::bindTexture2DN(0, 7), GL::bindTexture2DN(3, 7); },
         [] { GL::deleteTexture(7), GL::bindTexture2DN(3, 7), GL::bindTexture2DN(0, 7); },
         {"glDeleteTextures(1, ptr)", "glBindTexture(0xDE1, 0x7)", "glActiveTexture(0x84C0)",
          "glBindTexture(0xDE1, 0x7)"}},
        {"attribute masks",
         [] {},
         [] { GL::enableVertexAttribs(1), GL::enableVertexAttribs(7), GL::enableVertexAttribs(0); },
         {"glEnableVertexAttribArray(0x0)", "glEnableVertexAttribArray(0x1)", "glEnableVertexAttribArray(0x2)",
          "glDisableVertexAttribArray(0x0)", "glDisableVertexAttribArray(0x1)", "glDisableVertexAttribArray(0x2)"}},
        {"no VAO support, unit out of range", [] {}, [] { GL::bindVAO(4), GL::bindTexture2DN(16, 5); }, {}},
        {"everything forgotten",
         [] {
             GL::useProgram(3), GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA), GL::bindTexture2D(5);
             GL::enableVertexAttribs(1);
         },
         [] {
             // Each state set again here equals the one from setUp, so without the invalidation
             // none of these calls would be made. Forgetting makes no GL call itself.
             GL::invalidateStateCache();
             GL::useProgram(3), GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA), GL::bindTexture2D(5);
             GL::enableVertexAttribs(1);
         },
         {"glUseProgram(0x3)", "glEnable(0xBE2)", "glBlendFunc(0x1, 0x303)", "glBindTexture(0xDE1, 0x5)",
          "glEnableVertexAttribArray(0x0)"}},
        {"bindings forgotten, the active unit too",
         [] { GL::useProgram(3), GL::bindTexture2DN(1, 5); },
         [] { GL::invalidateBindings(), GL::useProgram(3), GL::bindTexture2DN(1, 5); },
         {"glUseProgram(0x3)", "glActiveTexture(0x84C1)", "glBindTexture(0xDE1, 0x5)"}},
    };
    for (const Row& row : rows) {
        // Each row gets its own recorder, but the cache is global and outlives it. Without the
        // invalidation, state left by one row would suppress calls in the next. Clearing after
        // setUp keeps its calls out of the comparison.
        support::RecordingGL gl;
        GL::invalidateStateCache();
        row.setUp();
        gl.clearCalls();
        row.steps();
        EXPECT_EQ(gl.calls(), row.expected) << row.name;
    }
    // Discards what was learned from the fake driver, so that later tests start with a new
    // configuration.
    Configuration::destroyInstance();
}

TEST(GLStateCache, BindsVertexArraysOnlyWithSupport) {
    support::RecordingGL gl;
    gl.setString(GL_EXTENSIONS, "GL_OES_vertex_array_object");
    // The extension string has to be set before this call, which reads it; the cache then finds
    // vertex array support in the configuration.
    Configuration::getInstance()->gatherGPUInfo();
    GL::invalidateStateCache();
    gl.clearCalls();

    GL::bindVAO(4);
    GL::bindVAO(4);
    // Attribute enables belong to the bound vertex array object, so the cache returns to object 0
    // before touching them. The mask is already 0, hence no disable calls follow.
    GL::enableVertexAttribs(0);  // back to VAO 0 first

    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"glBindVertexArrayOES(0x4)", "glBindVertexArrayOES(0x0)"}));
    Configuration::destroyInstance();
}

}  // namespace
}  // namespace lumo2d
