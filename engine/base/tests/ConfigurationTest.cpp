/*
 * Checks what the configuration singleton answers before and after it has queried the GL driver. A
 * recording GL table plays the driver: a test first sets the strings, integers and rejections it
 * wants, then calls gatherGPUInfo() and reads the results through getters and string keys. The
 * singleton is destroyed after each test, so gathered values never carry over.
 */
#include "engine/base/Configuration.h"

#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

namespace lumo2d {
namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    void TearDown() override { Configuration::destroyInstance(); }

    support::RecordingGL gl;
};

TEST_F(ConfigurationTest, KnowsNothingOfTheGPUBeforeGathering) {
    Configuration* conf = Configuration::getInstance();
    EXPECT_EQ(conf->getMaxTextureSize(), 0);
    EXPECT_FALSE(conf->supportsNPOT());
    EXPECT_FALSE(conf->supportsPVRTC());
    EXPECT_FALSE(conf->supportsS3TC());
    EXPECT_FALSE(conf->supportsATITC());
    EXPECT_FALSE(conf->supportsBGRA8888());
    EXPECT_FALSE(conf->supportsDiscardFramebuffer());
    EXPECT_FALSE(conf->supportsShareableVAO());
    // The second argument is the fallback for a key that has no value yet, so 60 comes back here.
    EXPECT_EQ(conf->getValue("lumo2d.fps", Value(60)).asInt(), 60);
    EXPECT_EQ(conf->getValue("lumo2d.version").asString(), "lumo2d 3.2");
    EXPECT_EQ(conf->getValue("lumo2d.build_type").asString(), "RELEASE");
    EXPECT_TRUE(conf->getValue("lumo2d.compiled_with_gl_state_cache").asBool());
    // Creating the instance and reading from it must not touch GL, so both work before there is a
    // context.
    EXPECT_TRUE(gl.calls().empty());
}

TEST_F(ConfigurationTest, GathersLimitsAndExtensionsFromTheDriver) {
    gl.setString(GL_VENDOR, "Lumora");
    gl.setString(GL_EXTENSIONS,
                 "GL_IMG_texture_format_BGRA8888 GL_OES_vertex_array_object GL_OES_compressed_ETC1_RGB8_texture");
    gl.setInteger(GL_MAX_TEXTURE_SIZE, 4096);
    gl.setInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 16);
    gl.rejectInteger(0x8D57);  // GL_MAX_SAMPLES on a strict ES 2 driver

    Configuration* conf = Configuration::getInstance();
    conf->gatherGPUInfo();

    EXPECT_EQ(conf->getMaxTextureSize(), 4096);
    EXPECT_EQ(conf->getValue("gl.max_texture_units").asInt(), 16);
    EXPECT_EQ(conf->getValue("gl.max_samples_allowed").asInt(), 0);
    EXPECT_EQ(conf->getValue("gl.vendor").asString(), "Lumora");
    // No renderer string was set above, and the answer is an empty string.
    EXPECT_EQ(conf->getValue("gl.renderer").asString(), "");
    EXPECT_TRUE(conf->supportsBGRA8888());
    EXPECT_TRUE(conf->supportsShareableVAO());
    EXPECT_TRUE(conf->supportsNPOT());
    EXPECT_FALSE(conf->supportsS3TC());
    EXPECT_FALSE(conf->supportsPVRTC());
    EXPECT_TRUE(conf->getValue("gl.supports_ETC1").asBool());
    // The extension sets the gl.supports_ETC1 value, but supportsETC() does not follow from that
    // alone, so the two answers can differ.
    EXPECT_FALSE(conf->supportsETC());
    EXPECT_EQ(gl.pendingErrors(), 0u);  // the rejected query left no error behind
}

// The driver names no extensions here, yet NPOT support is reported once gathering has run, so it
// does not depend on the extension string.
TEST_F(ConfigurationTest, GatheringWithoutExtensionsSetsOnlyNPOT) {
    Configuration* conf = Configuration::getInstance();
    conf->gatherGPUInfo();
    EXPECT_TRUE(conf->supportsNPOT());
    EXPECT_FALSE(conf->supportsBGRA8888());
    EXPECT_FALSE(conf->supportsShareableVAO());
    EXPECT_FALSE(conf->getValue("gl.supports_discard_framebuffer").asBool());
}

}  // namespace
}  // namespace lumo2d
