#pragma once
// Labels over the recording GL in a 480x320 window, with every TrueType font a scripted one of
// line height 25 and ascender 20: lower-case letters 10 x 10 pixels advancing 10 ('w' 14 wide),
// a space advancing 10, four CJK characters 20 x 20 advancing 20. Other code units are missing.
// LabelFields opens the label's layout fields to the tests.

#include "engine/2d/FontFreeType.h"
#include "engine/2d/Label.h"
#include "engine/2d/tests/ScriptedTrueTypeFont.h"
#include "engine/2d/tests/SpriteFixture.h"

#include <map>
#include <utility>

namespace lumo2d::testing {

class LabelFields : public Label {
public:
    using Label::_batchNodes;
    using Label::_contentDirty;
    using Label::_currentUTF16String;
    using Label::_currLabelEffect;
    using Label::_currNumLines;
    using Label::_effectColor;
    using Label::_fontScale;
    using Label::_lettersInfo;
    using Label::_limitShowCount;
    using Label::_textSprite;
    using Label::_useA8Shader;
    using Label::_useDistanceField;

    // One reference, for the test to release.
    static LabelFields* make() { return new LabelFields(); }

    const LetterInfo& letter(int index) const { return _lettersInfo.at(static_cast<size_t>(index)); }
};

class LabelFixture : public SpriteFixture {
protected:
    static constexpr int kLineHeight = 25;

    void SetUp() override {
        SpriteFixture::SetUp();
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            glyphs[c] = {10, 10, 0, -10, 10};
        }
        glyphs[u'w'] = {14, 10, 0, -10, 10};
        glyphs[u' '] = {0, 0, 0, 0, 10, false};
        for (char16_t c : {u'\u4E00', u'\u4E8C', u'\u4E09', u'\u56DB'}) {
            glyphs[c] = {20, 20, 0, -20, 20};
        }
        FontFreeType::setFactoryForTesting([this](const std::string&, int, bool distanceField, int outline) {
            auto* font = new ScriptedTrueTypeFont(lineHeight, 20, distanceField, outline);
            font->glyphs = glyphs;
            font->kerningPairs = kerningPairs;
            return font;
        });
    }

    void TearDown() override {
        FontFreeType::setFactoryForTesting(nullptr);
        SpriteFixture::TearDown();
    }

    // A TrueType label on the scripted font showing `text`.
    static LabelFields* scriptedLabel(const std::string& text, int fontSize = 20, bool distanceField = false) {
        LabelFields* label = LabelFields::make();
        TTFConfig config;
        config.fontFilePath = "scripted.ttf";
        config.fontSize = fontSize;
        config.distanceFieldEnabled = distanceField;
        EXPECT_TRUE(label->setTTFConfig(config));
        label->setString(text);
        return label;
    }

    int lineHeight = kLineHeight;
    std::map<char16_t, ScriptedGlyph> glyphs;
    std::map<std::pair<char16_t, char16_t>, int> kerningPairs;
};

}  // namespace lumo2d::testing
