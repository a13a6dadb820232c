#pragma once
// The engine's text node. Its font is a TrueType file (plain, outlined or as distance fields), a
// bitmap font or a character map, each read through a shared glyph atlas, or else the system font.
// With an atlas every character is a quad in one batch per atlas page: page 0 is the label itself,
// each further page a batch node child. With the system font the whole text is one sprite.
//
// Setters only compare and mark; the layout runs once per change, from visit, getContentSize,
// getBoundingBox or getLetter. A font setter that fails resets the label to the system font
// "Helvetica" 12 and returns false. Main thread only.

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontDefinition.h"
#include "engine/2d/LabelProtocol.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/renderer/CustomCommand.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumo2d {

class Sprite;

enum class LabelType : int32_t { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };
enum class LabelEffect : int32_t { NORMAL = 0, OUTLINE = 1, SHADOW = 2, GLOW = 3 };

class Label : public SpriteBatchNode, public LabelProtocol {
public:
    // Distance-field atlases are rendered at this size.
    static constexpr int DistanceFieldFontSize = 50;
    // The custom event a font atlas sends when it has rendered its pages again.
    static constexpr const char* kPurgeTexturesEvent = "__cc_FontAtlasPurgeTextures";

    struct LetterInfo {
        FontLetterDefinition def;
        Vec2 position;  // the letter's top-left corner in the label, in points
        Size contentSize;
        int atlasIndex = 0;  // its quad in its page's batch
    };

    // An empty system-font label, left and top aligned; autoreleased, never null.
    static Label* create();

    // An atlas given here is released at once: the label starts on the system font.
    explicit Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false,
                   bool useA8Shader = false);
    ~Label() override;

    std::string getDescription() const override;

    // A distance-field label keeps its font scale inside the node's scale.
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    using SpriteBatchNode::setScale;
    void setScale(float scale) override;

    // Brings the layout up to date first.
    const Size& getContentSize() const override;
    // Takes no outside children.
    using SpriteBatchNode::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void sortAllChildren() override {}
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    Rect getBoundingBox() const override;

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void updateColor() override;
    void setBlendFunc(const BlendFunc& blendFunc) override;

    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }

    // The same text again changes nothing. A text that is not valid UTF-8 is kept for getString
    // while the previous text stays on show.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8String; }

    // The fill of TrueType and system-font text.
    virtual void setTextColor(const Color4B& color);
    // A hard copy of the text under it, moved by `offset` points; the blur radius is not used.
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    // A size of 0 or less changes only the colour.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType only: switches the font to distance fields.
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();

    virtual void updateContent();
    // A sprite of its own for the letter at `index`, the same on every call, or null (system
    // font, an index not laid out, a letter without a glyph). Moving it moves the letter.
    virtual Sprite* getLetter(int letterIndex);
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    // Takes over the caller's reference to the atlas; the same atlas again gives the reference back.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFont = false, bool useA8Shader = false);
    virtual void alignText();
    virtual void initProgram();

    int getStringLength() const { return static_cast<int>(_currentUTF16String.length()); }
    int getStringNumLines() const { return _currNumLines; }
    // Width 0 means no box and no wrapping; height 0 no box height.
    void setDimensions(unsigned int width, unsigned int height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    const Color4B& getTextColor() const { return _textColor; }
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelType getLabelType() const { return _currentLabelType; }
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }

protected:
    friend class LabelTextFormatter;

    void reset();
    // The font setters' last step: false after a reset without an atlas.
    bool useAtlas(FontAtlas* atlas, LabelType type);
    // The text sprite, then the shadow, where present.
    void forTextSprites(const std::function<void(Sprite*)>& apply);
    // Back to the system font when its name or size changed.
    void updateFont();
    void computeStringNumLines();
    void computeHorizontalKernings(const std::u16string& stringToRender);
    // The kerning before unit `index`, in pixels; 0 past the font's array.
    int kerningAt(size_t index) const;
    bool recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex);
    bool recordPlaceholderInfo(int spriteIndex);
    void updateQuads();
    void createSpriteWithFontDefinition();
    void drawTextSprite(Renderer* renderer, uint32_t parentFlags);
    void drawShadowWithoutBlur();
    // Every page's quads with the current program and uniforms.
    void drawLetters();
    void onDraw(const Mat4& transform, bool transformUpdated);
    // Letter sprites leave the batches' lists, then every child goes with cleanup.
    void removeAllLabelChildren();
    void onPurgeTextures(void* atlas);

    std::string _bmFontPath;
    bool _isOpacityModifyRGB = false;
    bool _contentDirty = false;
    bool _systemFontDirty = false;
    std::string _systemFont;
    float _systemFontSize = 0;
    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    std::vector<SpriteBatchNode*> _batchNodes;  // not retained; entry 0 is the label
    FontAtlas* _fontAtlas = nullptr;            // one reference held
    std::vector<LetterInfo> _lettersInfo;       // never shrinks; the first _limitShowCount are current
    TTFConfig _fontConfig;
    Sprite* _textSprite = nullptr;  // a child
    FontDefinition _fontDefinition;
    bool _compatibleMode = false;
    Sprite* _reusedLetter = nullptr;  // one reference held
    Rect _reusedRect;
    int _limitShowCount = 0;
    float _commonLineHeight = 0;           // pixels
    std::vector<int> _horizontalKernings;  // pixels, one per code unit
    unsigned int _maxLineWidth = 0;
    Size _labelDimensions;
    unsigned int _labelWidth = 0;
    unsigned int _labelHeight = 0;
    TextHAlignment _hAlignment;
    TextVAlignment _vAlignment;
    int _currNumLines = -1;
    std::u16string _currentUTF16String;
    std::string _utf8String;
    float _fontScale = 1.0f;
    bool _useDistanceField;
    bool _useA8Shader;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4B _effectColor = Color4B(0, 0, 0, 0);
    Color4F _effectColorF = Color4F::BLACK;
    GLint _uniformEffectColor = -1;
    GLint _uniformTextColor = -1;
    CustomCommand _customCommand;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;  // pixels
    Mat4 _shadowTransform;
    Color3B _shadowColor;
    float _shadowOpacity = 0;
    Sprite* _shadowNode = nullptr;  // a child
    int _outlineSize = 0;
    Color4B _textColor = Color4B(255, 255, 255, 255);
    Color4F _textColorF = Color4F::WHITE;
    bool _blendFuncDirty = false;
    bool _insideBounds = true;
};

}  // namespace lumo2d
