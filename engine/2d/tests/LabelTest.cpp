// Labels over the recording GL: marking and lazy layout, font fallbacks, distance-field scale,
// effects, programs, letter sprites, atlas pages, the texture purge and bitmap-font kerning.

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/tests/LabelFixture.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/TextureAtlas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lumo2d {
namespace {

using testing::LabelFields;

// Tests work on the label's own fields and on the calls recorded by the GL, without a real
// context. Labels from scriptedLabel and make() belong to the test and are released at its end.
class LabelTest : public testing::LabelFixture {
protected:
    // Visits the label alone and renders the frame; the draw calls it made.
    size_t drawCalls(Label* label) {
        // Earlier calls are cleared first so that only this frame is counted. The visit also runs
        // a pending layout, so tests use this function to bring the quads up to date before they
        // read them.
        gl.clearCalls();
        label->visit(renderer(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer()->render();
        return gl.countCalls("glDrawElements(");
    }

    // Finds the name by comparing the label's program with the cached ones by pointer, so it knows
    // only the five listed here and answers "?" for others. The results are C strings and are
    // compared with EXPECT_STREQ.
    static const char* programOf(Label* label) {
        GLProgram* program = label->getGLProgramState()->getGLProgram();
        for (const char* name : {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL,
                                 GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, GLProgram::SHADER_NAME_LABEL_NORMAL,
                                 GLProgram::SHADER_NAME_LABEL_OUTLINE, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR}) {
            if (GLProgramCache::getInstance()->getGLProgram(name) == program) {
                return name;
            }
        }
        return "?";
    }

    // LUMORA_TEST_DATA has to be set to the folder that holds fonts/sample.fnt before these tests
    // run.
    static std::string sampleFont() { return std::string(std::getenv("LUMORA_TEST_DATA")) + "/fonts/sample.fnt"; }
};

TEST_F(LabelTest, SettersMarkAndTheLayoutRunsOncePerChange) {
    LabelFields* label = scriptedLabel("abc");
    EXPECT_TRUE(label->_contentDirty);
    EXPECT_EQ(label->_currNumLines, -1);  // nothing laid out yet
    // Reading the size runs the pending layout, three letters of advance 10, and clears the mark.
    EXPECT_EQ(label->getContentSize().width, 30);
    EXPECT_FALSE(label->_contentDirty);

    // Setting what is already set must not mark the label, or each such call would cost a new
    // layout.
    label->setString("abc");
    label->setDimensions(0, 0);
    label->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
    EXPECT_FALSE(label->_contentDirty);
    label->setString("ab");
    EXPECT_TRUE(label->_contentDirty);
    // The bounding box brings the layout up to date as well, so it already shows two letters.
    EXPECT_EQ(label->getBoundingBox().size.width, 20);

    label->setString("\xff");  // not UTF-8: kept as set, the last text stays on show
    EXPECT_EQ(label->getString(), "\xff");
    EXPECT_EQ(label->getContentSize().width, 20);
    // The length is that of the last valid text, "ab", and not of the bytes that getString
    // returns.
    EXPECT_EQ(label->getStringLength(), 2);
    label->release();
}

TEST_F(LabelTest, AFontThatCannotBeLoadedFallsBackToTheSystemFont) {
    FontFreeType::setFactoryForTesting(nullptr);  // loads the file: there is none
    LabelFields* label = LabelFields::make();
    // The name and size are set to something else than the defaults, so that the checks below can
    // tell that the fallback resets them to Helvetica 12 instead of keeping them.
    label->setSystemFontName("DejaVu Sans");
    label->setSystemFontSize(30);
    TTFConfig config;
    config.fontFilePath = "fonts/missing.ttf";
    EXPECT_FALSE(label->setTTFConfig(config));
    EXPECT_EQ(label->getLabelType(), LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(label->getSystemFontSize(), 12);
    // After the fallback the label has no atlas, so code that uses one has to expect null here.
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_FALSE(label->setBMFontFilePath("fonts/missing.fnt"));
    EXPECT_FALSE(label->setCharMap("fonts/missing.plist"));  // char maps are not built yet
    label->release();
}

TEST_F(LabelTest, ADistanceFieldLabelCarriesItsFontScaleInTheNodeScale) {
    // The glyphs are made at size 50, so a label of 25 gets the font scale 25 / 50 = 0.5.
    LabelFields* label = scriptedLabel("abc", 25, true);
    EXPECT_EQ(label->_fontScale, 0.5f);
    EXPECT_TRUE(label->_useDistanceField);
    // The label hides the font scale: a caller who sets 1 reads 1 back, while the node underneath
    // holds 1 * 0.5, which is what the drawing uses.
    label->setScale(1);
    EXPECT_EQ(label->getScaleX(), 1);
    EXPECT_EQ(label->getScaleY(), 1);
    EXPECT_EQ(label->Node::getScaleX(), 0.5f);
    EXPECT_STREQ(programOf(label), GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL);
    label->release();
}

TEST_F(LabelTest, Effects) {
    LabelFields* ttf = scriptedLabel("abc");
    // An outline of size 0 stores its colour but switches no effect on.
    ttf->enableOutline(Color4B(255, 0, 0, 255), 0);
    EXPECT_EQ(ttf->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(ttf->_effectColor, Color4B(255, 0, 0, 255));
    ttf->enableOutline(Color4B(0, 255, 0, 255), 2);
    EXPECT_EQ(ttf->getLabelEffectType(), LabelEffect::OUTLINE);
    // The outline is part of the font's configuration, not only of the program, so removing the
    // effect has to set the size back to 0 as well.
    EXPECT_EQ(ttf->getTTFConfig().outlineSize, 2);
    EXPECT_STREQ(programOf(ttf), GLProgram::SHADER_NAME_LABEL_OUTLINE);
    ttf->disableEffect();
    EXPECT_EQ(ttf->getTTFConfig().outlineSize, 0);
    EXPECT_STREQ(programOf(ttf), GLProgram::SHADER_NAME_LABEL_NORMAL);
    ttf->enableGlow(Color4B(255, 255, 0, 255));
    // A glow needs distance-field glyphs, so enabling it turns them on in the configuration even
    // though the label was made without them.
    EXPECT_TRUE(ttf->getTTFConfig().distanceFieldEnabled);
    EXPECT_STREQ(programOf(ttf), GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW);
    ttf->release();

    LabelFields* bitmap = LabelFields::make();
    ASSERT_TRUE(bitmap->setBMFontFilePath(sampleFont()));
    // A bitmap font has no distance field to glow with, so the call leaves the effect, the colour
    // and the program as they were.
    bitmap->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_EQ(bitmap->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(bitmap->_effectColor, Color4B(0, 0, 0, 0));
    EXPECT_STREQ(programOf(bitmap), GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    bitmap->release();

    // A system-font label keeps its font when its outline goes.
    FontFreeType::setFactoryForTesting(nullptr);
    LabelFields* system = LabelFields::make();
    system->setSystemFontName("DejaVu Sans");
    system->setSystemFontSize(20);
    // For a system font the outline is set and removed without a TrueType configuration; taking it
    // away must not send the label through the fallback that resets name and size.
    system->enableOutline(Color4B(255, 0, 0, 255), 2);
    system->disableEffect();
    EXPECT_EQ(system->getSystemFontName(), "DejaVu Sans");
    EXPECT_EQ(system->getSystemFontSize(), 20);
    EXPECT_EQ(system->getLabelType(), LabelType::STRING_TEXTURE);
    EXPECT_EQ(system->getLabelEffectType(), LabelEffect::NORMAL);
    system->release();
}

TEST_F(LabelTest, InitProgramPicksByEffectAndGlyphKind) {
    // One row sets the three inputs of initProgram and names the program that should be in use
    // afterwards.
    struct Pick {
        LabelEffect effect;
        bool distanceField;
        bool alphaOnly;
        const char* program;
    };
    // The order of the rows matters. The last two select no program of their own and expect the
    // one left by the outline row, so they have to stay behind it.
    const Pick picks[] = {
        {LabelEffect::NORMAL, true, true, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL},
        {LabelEffect::NORMAL, false, true, GLProgram::SHADER_NAME_LABEL_NORMAL},
        {LabelEffect::NORMAL, false, false, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR},
        {LabelEffect::GLOW, true, false, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW},
        {LabelEffect::OUTLINE, false, false, GLProgram::SHADER_NAME_LABEL_OUTLINE},
        {LabelEffect::GLOW, false, false, GLProgram::SHADER_NAME_LABEL_OUTLINE},  // unchanged
        {LabelEffect::SHADOW, true, true, GLProgram::SHADER_NAME_LABEL_OUTLINE},  // unchanged
    };
    // One label serves all rows, because the unchanged cases depend on what the row before them
    // left.
    LabelFields* label = LabelFields::make();
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.program);
        // The fields are written directly, past the setters, so that combinations the public calls
        // would not produce can be tried too.
        label->_currLabelEffect = pick.effect;
        label->_useDistanceField = pick.distanceField;
        label->_useA8Shader = pick.alphaOnly;
        label->initProgram();
        EXPECT_STREQ(programOf(label), pick.program);
    }
    label->setString("Hi");
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = 'Hi'>");
    label->release();
}

TEST_F(LabelTest, LettersDrawInOneCallAndAnEmptyLabelSubmitsNothing) {
    LabelFields* label = scriptedLabel("ab c");
    // All letters share one atlas page and therefore one draw call.
    EXPECT_EQ(drawCalls(label), 1u);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 4);  // the space has an empty quad
    label->setString("");
    // The call lays out the empty text and visits it; neither a GL draw nor a batch may come of
    // it.
    EXPECT_EQ(drawCalls(label), 0u);
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);
    label->release();
}

TEST_F(LabelTest, GetLetterHandsOutOneSpritePerLetter) {
    // Label::create hands out an autoreleased label, so unlike the one below it is not released
    // here.
    Label* system = Label::create();
    system->setString("abc");
    EXPECT_EQ(system->getLetter(0), nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);  // no atlas on the system font
    system->removeAllChildren();

    LabelFields* label = scriptedLabel("abc");
    Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    // A second request returns the sprite made by the first, so changes made to it are not lost.
    EXPECT_EQ(label->getLetter(1), b);
    EXPECT_EQ(label->getLetter(3), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    // The position is the centre of the glyph: b covers x from 10 to 20 and y from 5 to 15, which
    // gives (15, 10).
    EXPECT_TRUE(b->getPosition().equals(Vec2(15, 10))) << b->getPosition().x << ", " << b->getPosition().y;

    drawCalls(label);
    const int index = label->letter(1).atlasIndex;
    const float left = label->getTextureAtlas()->getQuads()[index].bl.vertices.x;
    EXPECT_EQ(left, 10);
    // Moving the sprite changes the quad only when the label is drawn again. The sprite is placed
    // by its centre, so the left edge is 115 - 5 = 110.
    b->setPosition(Vec2(115, 10));
    drawCalls(label);
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[index].bl.vertices.x, 110);
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[0].bl.vertices.x, 0);  // the others stay

    label->setString("a");  // letter 1 is gone with its sprite
    label->getContentSize();
    // Letter sprites are children tagged with their index in the text, so the tag finds out
    // whether one still exists.
    EXPECT_EQ(label->getChildByTag(1), nullptr);
    label->release();
}

TEST_F(LabelTest, ALetterSpriteFollowsItsQuadThroughANewLayout) {
    LabelFields* label = scriptedLabel("ab c");
    // In this text c is letter 3 and also quad 3, since the space takes a quad of its own.
    Sprite* c = label->getLetter(3);
    ASSERT_NE(c, nullptr);
    c->setPosition(Vec2(205, 10));
    // A line feed takes a place in the text but no quad, so a, b and c use quads 0, 1 and 2 while
    // c is still letter 3. A sprite that kept its old quad number would write past the three in
    // use.
    label->setString("a\nbc");  // letter 3 keeps its place in the text, one quad earlier
    drawCalls(label);
    ASSERT_EQ(label->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_EQ(label->letter(3).atlasIndex, 2);
    // The sprite's own position outlives the new layout: centre 205 less half a width of 5.
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[2].bl.vertices.x, 200);
    label->release();
}

TEST_F(LabelTest, GlyphsBeyondThePageGoToASecondBatch) {
    // Line height and glyphs are copied when the font is made, so they have to be changed before
    // the label is created. Four glyphs of 200 x 200 fit on the first page and the fifth opens a
    // second.
    lineHeight = 200;
    for (char16_t c = u'A'; c <= u'E'; ++c) {
        glyphs[c] = {200, 200, 0, -200, 200};
    }
    LabelFields* label = scriptedLabel("ABCDE");
    EXPECT_EQ(drawCalls(label), 2u);
    ASSERT_EQ(label->_batchNodes.size(), 2u);
    EXPECT_EQ(label->_batchNodes[1]->getTextureAtlas()->getCapacity(), 29);
    EXPECT_EQ(label->_batchNodes[1]->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 4);
    // The texture number of a letter picks its batch, and the atlas index then counts within that
    // batch: E is quad 0 of the second.
    EXPECT_EQ(label->letter(4).def.textureID, 1);
    Sprite* e = label->getLetter(4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(label->getLetter(4), e);  // found on its own page
    e->setPosition(Vec2(1500, 100));
    drawCalls(label);
    // The moved sprite has to write to the atlas of its own page: 1500 less half of 200 is 1400.
    EXPECT_EQ(label->_batchNodes[1]->getTextureAtlas()->getQuads()[0].bl.vertices.x, 1400);

    TTFConfig other;  // another font of two pages: its second page replaces the first font's
    other.fontFilePath = "other.ttf";
    other.fontSize = 20;
    ASSERT_TRUE(label->setTTFConfig(other));
    EXPECT_EQ(drawCalls(label), 2u);
    // The old second batch has to be replaced, not kept beside the new one, or the label would
    // have three batches or draw with the texture of the former font.
    ASSERT_EQ(label->_batchNodes.size(), 2u);
    EXPECT_EQ(label->_batchNodes[1]->getTexture(), label->getFontAtlas()->getTexture(1));
    label->release();
}

TEST_F(LabelTest, ThePurgeOfItsAtlasLaysTheLettersOutAgain) {
    LabelFields* label = scriptedLabel("abc");
    Scene* scene = Scene::create();
    scene->addChild(label);
    // The label is entered into a running scene by hand, as no director runs this one; onExit
    // below balances it.
    scene->onEnter();
    ASSERT_NE(label->getLetter(0), nullptr);
    // Copied by value, because the purge rewrites the quads and a reference would compare them
    // with themselves.
    const V3F_C4B_T2F_Quad before = label->getTextureAtlas()->getQuads()[2];

    EventCustom other(Label::kPurgeTexturesEvent);
    // The user data names the atlas that is purged. With any other pointer the label must ignore
    // the event, so its letter sprite is still there.
    other.setUserData(label);  // not its atlas
    director->getEventDispatcher()->dispatchEvent(&other);
    EXPECT_NE(label->getChildByTag(0), nullptr);

    EventCustom purge(Label::kPurgeTexturesEvent);
    purge.setUserData(label->getFontAtlas());
    director->getEventDispatcher()->dispatchEvent(&purge);
    // The purge drops the letter sprites, since they refer to the old textures, and the new layout
    // has to put the quads where they were.
    EXPECT_EQ(label->getChildByTag(0), nullptr);
    ASSERT_EQ(label->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[2].tr.vertices.x, before.tr.vertices.x);
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[2].tr.vertices.y, before.tr.vertices.y);
    scene->onExit();
    label->release();
}

TEST_F(LabelTest, BitmapFontKerningMovesTheNextLetter) {
    LabelFields* label = LabelFields::make();
    ASSERT_TRUE(label->setBMFontFilePath(sampleFont()));
    label->setString("AV");
    // Runs the layout, without which there would be no letter positions to read.
    label->getContentSize();
    FontLetterDefinition a;
    FontLetterDefinition v;
    ASSERT_TRUE(label->getFontAtlas()->getLetterDefinitionForChar(u'A', a));
    ASSERT_TRUE(label->getFontAtlas()->getLetterDefinitionForChar(u'V', v));
    // The pair A and V has a kerning of -2 in the sample font, so V starts 2 before the place that
    // A's advance and its own offset would give it.
    EXPECT_EQ(label->letter(1).position.x, v.offsetX + static_cast<float>(a.xAdvance) - 2);
    label->release();
}

}  // namespace
}  // namespace lumo2d
