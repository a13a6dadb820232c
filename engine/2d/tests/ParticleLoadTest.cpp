// Emitters from description files: the fixtures of both modes, what makes a load fail, where the
// texture name is looked up, inline images and their shared cache name, and the blend rules.

#include "engine/2d/tests/ParticleFixture.h"
#include "engine/renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace lumo2d {
namespace {

using ParticleLoadTest = testing::ParticleFixture;
using testing::ParticleProbe;
using testing::plainParticleDescription;

// Loads one fixture for each mode, then a written description for the case the radius fixture does
// not cover.
TEST_F(ParticleLoadTest, TheFixturesLoadInBothModes) {
    ParticleSystemQuad* gravity = ParticleSystemQuad::create("gravity.plist");
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(gravity->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(gravity->getTotalParticles(), 40);
    EXPECT_FLOAT_EQ(gravity->getEmissionRate(), 20.0f);  // 40 over a life of 2
    EXPECT_FLOAT_EQ(gravity->getGravity().y, -40.0f);
    EXPECT_FLOAT_EQ(gravity->getTangentialAccelVar(), 5.0f);
    EXPECT_FLOAT_EQ(gravity->getPosition().x, 64.0f);  // the source position places the node
    // The source position has moved into the node's own position, so the emitter's offset is zero;
    // keeping it in both places would count it twice.
    EXPECT_TRUE(gravity->getSourcePosition().equals(Vec2::ZERO));
    EXPECT_EQ(gravity->getYCoordFlipped(), 1);
    EXPECT_EQ(gravity->getPositionType(), ParticleSystem::PositionType::FREE);
    EXPECT_FALSE(gravity->isAutoRemoveOnFinish());
    EXPECT_EQ(gravity->getPlistFile(), (resources() / "gravity.plist").string());
    ASSERT_NE(gravity->getTexture(), nullptr);
    // The cache key is the path relative to the bundle, not the full path that getPlistFile
    // returns.
    EXPECT_EQ(gravity->getTexture(), textures()->getTextureForKey("textures/spark.png"));

    ParticleSystemQuad* radius = ParticleSystemQuad::create("radius.plist");
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_EQ(radius->getConfigName(), "radius");
    EXPECT_EQ(radius->getStartRadius(), 12.0f);  // the editor's whole number
    EXPECT_EQ(radius->getEndRadius(), 40.0f);
    EXPECT_EQ(radius->getRotatePerSecond(), 90.0f);
    // Both emitters name the same picture and get the same texture object from the cache, not a
    // second upload.
    EXPECT_EQ(radius->getTexture(), gravity->getTexture());

    ValueMap description = plainParticleDescription();
    // This description has no configName, unlike radius.plist, and its radius keeps the fraction:
    // 12.7 stays 12.7.
    description["emitterType"] = Value(1);
    description["maxRadius"] = Value(12.7);
    ParticleSystemQuad* unnamed = describe(description);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_FLOAT_EQ(unnamed->getStartRadius(), 12.7f);
}

TEST_F(ParticleLoadTest, BadDescriptionsMakeNoEmitterAndAnUnreadableFileAnEmptyOne) {
    struct Case {
        const char* name;
        const char* key;
        Value value;
    };
    // The three inline cases each get one stage further than the one before: the first fails at
    // base64, the second at inflating, the third at reading the picture.
    const std::vector<Case> cases = {
        {"emitter type 2", "emitterType", Value(2)},
        {"negative total", "maxParticles", Value(-1)},
        {"inline text that is no base64", "textureImageData", Value("!!!!")},
        {"inline bytes that do not inflate", "textureImageData", Value("aGVsbG8gd29ybGQ=")},
        // gzip of "not a picture"
        {"inline bytes that are no image", "textureImageData", Value("H4sIAAAAAAACA8vLL1FIVCjITC4pLUoFAPIm2JkNAAAA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a description that loads and replaces or adds one key, so that key
        // alone accounts for the null result.
        ValueMap description = plainParticleDescription();
        description[c.key] = c.value;
        EXPECT_EQ(describe(description), nullptr);
    }

    // A file that cannot be read is treated differently from a bad description: create still
    // returns a system, but with no capacity and no texture, so callers cannot rely on null to
    // notice it.
    ParticleSystemQuad* empty = ParticleSystemQuad::create("missing.plist");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTotalParticles(), 0);
    EXPECT_EQ(empty->getTexture(), nullptr);
    // A whole second on a system with a capacity of zero must pass without a birth.
    empty->update(1.0f);
    EXPECT_EQ(empty->getParticleCount(), 0);
}

// The texture name is taken into the description's folder; names that would leave the bundle
// count as missing.
TEST_F(ParticleLoadTest, TextureNamesResolveAgainstTheDescriptionsFolder) {
    // The bundle now holds a b.png both in x and in a, so a name resolved against the wrong folder
    // would find the other file instead of failing.
    copyResource("textures/white.png", "x/b.png");
    copyResource("textures/spark.png", "a/b.png");
    const std::string outside = (scratch() / "b.png").string();
    std::filesystem::create_directories(scratch());
    // The file outside the bundle really exists, so a null texture in the cases below means that
    // the name was refused, not that nothing was there.
    std::filesystem::copy_file(resources() / "textures/white.png", outside);
    struct Case {
        const char* description;
        std::string textureFileName;
        const char* texture;  // null: none
    };
    // In the first row the description lies in x, so the folder a is dropped from the name and
    // x/b.png is loaded. A description at the root keeps the name whole. The row with a/../a is
    // refused even though it would lead back to an existing file.
    const std::vector<Case> cases = {
        {"x/y.plist", "a/b.png", "x/b.png"},
        {"y.plist", "a/b.png", "a/b.png"},
        {"x/y.plist", "b.png", "x/b.png"},
        {"y.plist", "../" + std::filesystem::path(outside).parent_path().filename().string() + "/b.png", nullptr},
        {"y.plist", outside, nullptr},
        {"y.plist", "a/../a/b.png", nullptr},
        {"x/y.plist", "..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " naming " + c.textureFileName);
        ValueMap description = plainParticleDescription();
        description["textureFileName"] = Value(c.textureFileName);
        ParticleSystemQuad* system = describe(description, c.description);
        // A missing texture does not fail the load; the system must exist in every row.
        ASSERT_NE(system, nullptr);
        if (c.texture == nullptr) {
            EXPECT_EQ(system->getTexture(), nullptr);
        } else {
            // Checked first, because the comparison below would also hold if the system had no
            // texture and the cache had no such key.
            ASSERT_NE(system->getTexture(), nullptr);
            EXPECT_EQ(system->getTexture(), textures()->getTextureForKey(c.texture));
        }
    }
}

TEST_F(ParticleLoadTest, InlineImagesShareTheTextureCachedUnderTheirName) {
    // This load has to come first: it fills the cache entry that the later systems in this test
    // are compared with.
    ParticleSystemQuad* first = ParticleSystemQuad::create("inline.plist");
    ASSERT_NE(first, nullptr);
    Texture2D* texture = first->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 16);
    EXPECT_EQ(texture->getPixelsHigh(), 8);
    EXPECT_EQ(textures()->getTextureForKey(""), texture);

    // Another image under the same (empty) name gets the first one's texture.
    ParticleSystemQuad* second = ParticleSystemQuad::create("inline-b.plist");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTexture(), texture);

    // A refused texture name counts as missing: the inline image is used, under the empty name.
    ValueMap description = files->getValueMapFromFile("inline-b.plist");
    description["textureFileName"] = Value("../textures/white.png");
    // The description is written to x, so the refused name would otherwise point at the real
    // textures/white.png in the bundle.
    ParticleSystemQuad* refused = describe(description, "x/refused.plist");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->getTexture(), texture);

    // Empty inline data leaves the system without a texture, and the load succeeds.
    description = plainParticleDescription();
    description["textureImageData"] = Value("");
    ParticleSystemQuad* none = describe(description);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getTexture(), nullptr);
}

TEST_F(ParticleLoadTest, BlendingFollowsTheTexturesAlpha) {
    const BlendFunc premultiplied = BlendFunc::ALPHA_PREMULTIPLIED;
    const BlendFunc straight = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const BlendFunc additive = BlendFunc::ADDITIVE;
    struct Case {
        const char* texture;  // "": none; white.png has premultiplied alpha, flat.png none
        BlendFunc inFile;
        BlendFunc loaded;
        bool opacityModifyRGB;
        BlendFunc notAdditive;  // after setBlendAdditive(false)
    };
    // The premultiplied pair from the file survives only if the texture has premultiplied alpha or
    // there is no texture; flat.png turns it into the straight pair. An additive pair is kept with
    // either texture. Opacity modifies RGB in the first row alone, where a premultiplied texture
    // meets the premultiplied pair.
    const Case cases[] = {
        {"textures/white.png", premultiplied, premultiplied, true, premultiplied},
        {"textures/flat.png", premultiplied, straight, false, straight},
        {"textures/flat.png", additive, additive, false, straight},
        {"textures/white.png", additive, additive, false, premultiplied},
        {"", premultiplied, premultiplied, false, premultiplied},
    };
    for (const Case& c : cases) {
        // The texture name alone would not identify a row, since both pictures appear twice, so
        // the trace adds the blend factors.
        SCOPED_TRACE(std::string(c.texture) + " " + std::to_string(c.inFile.src) + "/" + std::to_string(c.inFile.dst));
        ValueMap description = plainParticleDescription();
        description["textureFileName"] = Value(c.texture);
        description["blendFuncSource"] = Value(static_cast<int>(c.inFile.src));
        description["blendFuncDestination"] = Value(static_cast<int>(c.inFile.dst));
        ParticleSystemQuad* system = describe(description);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getBlendFunc(), c.loaded);
        EXPECT_EQ(system->isOpacityModifyRGB(), c.opacityModifyRGB);
        // Being additive is judged by the loaded pair, so it must agree with the third column in
        // each row.
        EXPECT_EQ(system->isBlendAdditive(), c.loaded == additive);
        system->setBlendAdditive(true);
        EXPECT_EQ(system->getBlendFunc(), additive);
        EXPECT_TRUE(system->isBlendAdditive());
        // Leaving additive mode does not bring back the pair from the file; the pair is chosen
        // from the texture. In the third row the file says additive, and flat.png ends up with the
        // straight pair.
        system->setBlendAdditive(false);
        EXPECT_EQ(system->getBlendFunc(), c.notAdditive);
    }

    // An editor's description gives the source factor as a float.
    ValueMap description = plainParticleDescription();
    description["configName"] = Value("editor");
    // The float has to be converted to the same factor as the whole number 770, or the pair would
    // not equal the additive one.
    description["blendFuncSource"] = Value(770.0);
    description["blendFuncDestination"] = Value(1);
    ParticleSystemQuad* system = describe(description);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getBlendFunc(), additive);
}

}  // namespace
}  // namespace lumo2d
