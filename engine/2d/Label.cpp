/*
 * Holds a text label's state and decides when its letters must be laid out again. Font changes end
 * in setFontAtlas or reset, which swap the one atlas reference the label holds, while changes of
 * text, box or alignment only raise _contentDirty. getContentSize settles the pending flags on
 * demand, the system font before the content, because updateFont itself raises the content flag.
 * Colour and opacity skip the layout and go straight to the quads and to the text and shadow
 * sprites. _batchNodes holds plain pointers to child nodes, so code that removes the children must
 * also cut the list back to the label.
 */
#include "engine/2d/Label.h"

#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/TextureAtlas.h"

namespace lumo2d {

Label* Label::create() {
    auto* label = new Label();
    label->autorelease();
    return label;
}

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool useDistanceField,
             bool useA8Shader)
    : _fontAtlas(atlas),
      _hAlignment(hAlignment),
      _vAlignment(vAlignment),
      _useDistanceField(useDistanceField),
      _useA8Shader(useA8Shader) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The atlas from the initialiser list is already in _fontAtlas here, so reset gives its
    // reference back and the label starts without one.
    reset();
    // The listener captures this, so it must not outlive the label; registering it with scene
    // graph priority ties it to this node.
    auto* purge = EventListenerCustom::create(kPurgeTexturesEvent,
                                              [this](EventCustom* event) { onPurgeTextures(event->getUserData()); });
    m_eventDispatcher->addEventListenerWithSceneGraphPriority(purge, this);
}

Label::~Label() {
    if (_fontAtlas != nullptr) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    }
    if (_reusedLetter != nullptr) {
        _reusedLetter->release();
    }
}

// Returns the font, effect and colour state to the defaults but leaves the text, box and alignment
// alone. The failing font setters rely on it to leave a usable label.
void Label::reset() {
    _fontConfig = TTFConfig();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12;
    // The list goes back to the label before the children are removed, since its further entries
    // are page nodes owned only as children.
    _batchNodes.assign(1, this);
    if (_fontAtlas != nullptr) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    removeAllLabelChildren();
    // Both sprites were children and went with removeAllLabelChildren, so the pointers are cleared
    // rather than released.
    _textSprite = nullptr;
    _shadowNode = nullptr;
    if (_reusedLetter != nullptr) {
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }
    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);
    _shadowEnabled = false;
    _blendFuncDirty = false;
}

// Each letter is detached from its batch while it still exists, and the list is emptied before the
// children go, so it holds no removed letters.
void Label::removeAllLabelChildren() {
    for (Sprite* letter : m_descendants) {
        letter->setBatchNode(nullptr);
    }
    m_descendants.clear();
    Node::removeAllChildrenWithCleanup(true);
}

// Built from the UTF-16 text, so after a setString with invalid UTF-8 it still shows the text that
// is on display, not what getString returns.
std::string Label::getDescription() const {
    std::string text;
    utf16ToUtf8(_currentUTF16String, text);
    return formatString("<Label | Tag = %d, Label = '%s'>", m_tag, text.c_str());
}

// Fonts.

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    const TTFConfig config = ttfConfig;  // the caller may hand in our own, which reset clears
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _systemFontDirty = false;
    // The type is set before setFontAtlas, which leaves the program of a TrueType label alone. The
    // effect is decided only below, and initProgram runs there.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    _fontConfig = config;
    // An outline wins over distance fields: both shader flags are turned off and the stored config
    // says so too, which enableGlow later reads.
    if (config.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
        initProgram();
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
        initProgram();
        if (config.distanceFieldEnabled) {
            // Brings glyphs rendered at the fixed atlas size to the wanted size. Font size 25 at
            // content scale 2 gives 25 / 50 * 2 = 1. Node::setScale is called directly because the
            // label's own setScale would multiply by _fontScale a second time.
            _fontScale = static_cast<float>(config.fontSize) / DistanceFieldFontSize *
                         Director::getInstance()->getContentScaleFactor();
            Node::setScale(_fontScale);
        }
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (atlas != nullptr) {
        _bmFontPath = bmfontFilePath;
    }
    return useAtlas(atlas, LabelType::BMFONT);
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    return useAtlas(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap),
                    LabelType::CHARMAP);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return useAtlas(texture != nullptr
                        ? FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap)
                        : nullptr,
                    LabelType::CHARMAP);
}

bool Label::setCharMap(const std::string& plistFile) {
    return useAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile), LabelType::CHARMAP);
}

bool Label::useAtlas(FontAtlas* atlas, LabelType type) {
    if (atlas == nullptr) {
        reset();
        return false;
    }
    // setFontAtlas reads the type to decide whether to choose the program itself, so the type has
    // to be in place first.
    _currentLabelType = type;
    setFontAtlas(atlas);
    return true;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFont, bool useA8Shader) {
    // The caller's reference is surplus when the label already holds this atlas. Giving it back
    // keeps the count at one, and the layout stays valid.
    if (atlas == _fontAtlas) {
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    if (atlas == nullptr) {
        reset();
        return;
    }
    if (_fontAtlas != nullptr) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    }
    _fontAtlas = atlas;
    // Page 0 is drawn by the label itself. Its quad buffer is kept when there is one and only the
    // texture changes; the first atlas creates it with room for 30 quads.
    if (m_textureAtlas != nullptr) {
        m_textureAtlas->setTexture(_fontAtlas->getTexture(0));
    } else {
        SpriteBatchNode::initWithTexture(_fontAtlas->getTexture(0), 30);
    }
    if (_reusedLetter == nullptr) {
        _reusedLetter = Sprite::create();
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        // Sprite::create returns an autoreleased sprite and this one is not a child, so the label
        // keeps its own reference, dropped in reset or the destructor.
        _reusedLetter->retain();
        // Anchored at the top-left corner, the same point that LetterInfo::position records.
        _reusedLetter->setAnchorPoint(Vec2(0, 1));
    }
    _reusedLetter->setBatchNode(this);
    _commonLineHeight = _fontAtlas->getCommonLineHeight();
    _contentDirty = true;
    _useDistanceField = distanceFont;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        initProgram();
    }
}

void Label::setSystemFontName(const std::string& systemFont) {
    if (systemFont != _systemFont) {
        _systemFont = systemFont;
        _systemFontDirty = true;
    }
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize != _systemFontSize) {
        _systemFontSize = fontSize;
        _systemFontDirty = true;
    }
}

// Drops the atlas so that the next layout uses the system font. Callers must test _contentDirty
// after this call, not before, because it raises that flag.
void Label::updateFont() {
    if (_fontAtlas != nullptr) {
        _batchNodes.assign(1, this);
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _contentDirty = true;
    _systemFontDirty = false;
}

void Label::setFontDefinition(const FontDefinition& textDefinition) {
    _fontDefinition = textDefinition;
    // The shadow moves from the stored definition to the label's own shadow, always black. Its
    // opacity becomes a truncated byte: 0.5 * 255 = 127.5 gives 127.
    if (_fontDefinition._shadow._shadowEnabled) {
        _fontDefinition._shadow._shadowEnabled = false;
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(_fontDefinition._shadow._shadowOpacity * 255)),
                     _fontDefinition._shadow._shadowOffset, static_cast<int>(_fontDefinition._shadow._shadowBlur));
    }
    _compatibleMode = true;
}

// Text and box.

void Label::setString(const std::string& text) {
    if (text == _utf8String) {
        return;
    }
    _utf8String = text;
    _contentDirty = true;
    std::u16string utf16;
    if (utf8ToUtf16(_utf8String, utf16)) {
        _currentUTF16String = utf16;
    }
}

void Label::setDimensions(unsigned int width, unsigned int height) {
    if (width == _labelWidth && height == _labelHeight) {
        return;
    }
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(static_cast<float>(width), static_cast<float>(height));
    _maxLineWidth = width;
    _contentDirty = true;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) {
        return;
    }
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

const Size& Label::getContentSize() const {
    auto* self = const_cast<Label*>(this);  // the layout is brought up to date on demand
    if (_systemFontDirty) {
        self->updateFont();
    }
    if (_contentDirty) {
        self->updateContent();
    }
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const {
    // Called for its side effect: it settles pending font and layout changes, so the box is
    // computed from the current size.
    getContentSize();
    return Node::getBoundingBox();
}

void Label::addChild(Node*, int, int) {}

// Scale: a distance-field label's font scale rides on the node's.

void Label::setScale(float scale) {
    // With _fontScale 0.5, a scale of 2 is stored as 1, and getScaleX divides it out again to
    // return 2. Callers thus never see the font's share.
    Node::setScale(_useDistanceField ? scale * _fontScale : scale);
}

void Label::setScaleX(float scaleX) {
    Node::setScaleX(_useDistanceField ? scaleX * _fontScale : scaleX);
}

void Label::setScaleY(float scaleY) {
    Node::setScaleY(_useDistanceField ? scaleY * _fontScale : scaleY);
}

float Label::getScaleX() const {
    return _useDistanceField ? m_scaleX / _fontScale : m_scaleX;
}

float Label::getScaleY() const {
    return _useDistanceField ? m_scaleY / _fontScale : m_scaleY;
}

// Colour and opacity.

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // The product is divided as a double and then truncated: 200 under a parent of 128 gives
    // 100.39, stored as 100. A white parent leaves the colour unchanged.
    m_displayedColor.r = static_cast<uint8_t>(m_realColor.r * parentColor.r / 255.0);
    m_displayedColor.g = static_cast<uint8_t>(m_realColor.g * parentColor.g / 255.0);
    m_displayedColor.b = static_cast<uint8_t>(m_realColor.b * parentColor.b / 255.0);
    updateColor();
    forTextSprites([this](Sprite* sprite) { sprite->updateDisplayedColor(m_displayedColor); });
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255.0);
    updateColor();
    forTextSprites([this](Sprite* sprite) { sprite->updateDisplayedOpacity(m_displayedOpacity); });
}

void Label::forTextSprites(const std::function<void(Sprite*)>& apply) {
    if (_textSprite != nullptr) {
        apply(_textSprite);
    }
    if (_shadowNode != nullptr) {
        apply(_shadowNode);
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    _isOpacityModifyRGB = isOpacityModifyRGB;
    for (Node* child : m_children) {
        child->setOpacityModifyRGB(isOpacityModifyRGB);
    }
}

void Label::updateColor() {
    if (m_textureAtlas == nullptr) {
        return;
    }
    Color4B color(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity);
    // Premultiplies the colour for blending that expects it: red 200 at opacity 128 becomes 100.
    // The alpha byte itself stays as it is.
    if (_isOpacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * m_displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * m_displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * m_displayedOpacity / 255.0f);
    }
    // Each page has a quad buffer of its own, so colouring the label's buffer alone would miss the
    // letters on further pages.
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (int64_t i = 0; i < atlas->getTotalQuads(); ++i) {
            quads[i].bl.colors = color;
            quads[i].br.colors = color;
            quads[i].tl.colors = color;
            quads[i].tr.colors = color;
            atlas->updateQuad(&quads[i], i);
        }
    }
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    m_blendFunc = blendFunc;
    // Remembered because the shadow sprite may not exist yet; drawTextSprite applies the blend
    // function when it creates one.
    _blendFuncDirty = true;
    forTextSprites([&blendFunc](Sprite* sprite) { sprite->setBlendFunc(blendFunc); });
}

// The atlas has rendered its pages again: lay the letters out anew.
void Label::onPurgeTextures(void* atlas) {
    // The event's user data names the atlas concerned, so a label using another atlas, or no
    // TrueType font, ignores it.
    if (_fontAtlas == nullptr || _currentLabelType != LabelType::TTF || atlas != _fontAtlas) {
        return;
    }
    removeAllLabelChildren();
    // The page nodes have just been removed with the other children, so alignText must start from
    // a list holding only the label.
    _batchNodes.assign(1, this);
    alignText();
}

}  // namespace lumo2d
