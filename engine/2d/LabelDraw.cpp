// Label: effects, programs and drawing.

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureAtlas.h"

namespace lumo2d {

namespace {

Color4F labelColorF(const Color4B& color) {
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// Null when the node has no program state, which initProgram and onDraw both check for.
GLProgram* labelProgramOf(const Node* node) {
    GLProgramState* state = node->getGLProgramState();
    return state != nullptr ? state->getGLProgram() : nullptr;
}

}  // namespace

// Colours and effects.

void Label::setTextColor(const Color4B& color) {
    // Both forms are needed: drawTextSprite compares the bytes with the font definition's fill,
    // and onDraw sends the floats to the shader. No relayout is marked here.
    _textColor = color;
    _textColorF = labelColorF(color);
}

// Only records the shadow unless its sprite already exists. Atlas text draws it in onDraw, and
// system-font text gets its sprite in drawTextSprite.
void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int) {
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowColor = Color3B(shadowColor);
    _shadowOpacity = shadowColor.a / 255.0f;
    const float scale = Director::getInstance()->getContentScaleFactor();
    _shadowOffset = Size(offset.width * scale, offset.height * scale);
    // An existing shadow sprite is updated in place, as drawTextSprite sets these values only when
    // it creates one.
    if (_textSprite != nullptr && _shadowNode != nullptr) {
        _shadowNode->setColor(_shadowColor);
        _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * m_displayedOpacity));
        _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _effectColor = outlineColor;
    _effectColorF = labelColorF(outlineColor);
    // The colour alone needs no new layout on an atlas label: onDraw sends _effectColorF as a
    // uniform on each draw.
    if (outlineSize <= 0) {
        return;
    }
    _outlineSize = outlineSize;
    // The outline is part of the font config, so a new size means fetching another atlas. The
    // config is copied and changed, then setTTFConfig stores it once the atlas is found.
    if (_currentLabelType == LabelType::TTF && _fontConfig.outlineSize != outlineSize) {
        TTFConfig config = _fontConfig;
        config.outlineSize = outlineSize;
        setTTFConfig(config);
        initProgram();
    }
    _currLabelEffect = LabelEffect::OUTLINE;
    _contentDirty = true;
}

void Label::enableGlow(const Color4B& glowColor) {
    if (_currentLabelType != LabelType::TTF) {
        return;
    }
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        // setTTFConfig lets an outline switch distance fields off, so the outline must be zero for
        // the glow font to take effect.
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    // Set after setTTFConfig, which puts the effect back to NORMAL. initProgram then needs GLOW in
    // place to pick the glow program.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColor = glowColor;
    _effectColorF = labelColorF(glowColor);
    initProgram();
}

void Label::disableEffect() {
    // Only a TrueType font carries its outline; a system-font label keeps its font.
    if (_currLabelEffect == LabelEffect::OUTLINE && _currentLabelType == LabelType::TTF) {
        _fontConfig.outlineSize = 0;
        setTTFConfig(_fontConfig);
    }
    // A glow ends here just by changing program; its font stays a distance-field one.
    _currLabelEffect = LabelEffect::NORMAL;
    initProgram();
    _contentDirty = true;
    _shadowEnabled = false;
    if (_shadowNode != nullptr) {
        Node::removeChild(_shadowNode, true);
        // The label holds no reference of its own to this child, so the pointer must not survive
        // the removal. Enabling a shadow later makes a new sprite.
        _shadowNode = nullptr;
    }
}

void Label::initProgram() {
    const char* programName = nullptr;
    bool effectUniform = false;
    switch (_currLabelEffect) {
        case LabelEffect::NORMAL:
            if (_useDistanceField) {
                programName = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
            } else if (_useA8Shader) {
                programName = GLProgram::SHADER_NAME_LABEL_NORMAL;
            } else {
                programName = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
            }
            break;
        case LabelEffect::OUTLINE:
            programName = GLProgram::SHADER_NAME_LABEL_OUTLINE;
            effectUniform = true;
            break;
        case LabelEffect::GLOW:
            // Without distance fields there is no glow program to select; the name stays null and
            // the label keeps the program it has.
            if (_useDistanceField) {
                programName = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
                effectUniform = true;
            }
            break;
        case LabelEffect::SHADOW:
            // SHADOW has no program of its own, since shadows are drawn with the text's program.
            return;
    }
    if (programName != nullptr) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(programName));
    }
    GLProgram* program = labelProgramOf(this);
    if (program == nullptr) {
        return;
    }
    if (effectUniform) {
        // Uniform locations belong to one program, so they are looked up again whenever the
        // program may have changed.
        _uniformEffectColor = program->getUniformLocation("u_effectColor");
    }
    _uniformTextColor = program->getUniformLocation("u_textColor");
}

// Drawing.

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden or empty label leaves before the dirty flags are handled, so pending changes wait
    // for a later visit or a size query.
    if (!m_visible || _utf8String.empty()) {
        return;
    }
    // The font comes first: updateFont raises _contentDirty, and the next test then lays the text
    // out in the same visit.
    if (_systemFontDirty) {
        updateFont();
    }
    if (_contentDirty) {
        updateContent();
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The shadow's matrix is found by moving the label by the offset, asking for its transform and
    // moving it back. The dirty flags are raised before, to force the computation, and again
    // after, so the shifted matrix is not kept as the label's own.
    if (_shadowEnabled && (_shadowDirty || (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) != 0)) {
        m_position.x += _shadowOffset.width;
        m_position.y += _shadowOffset.height;
        m_transformDirty = m_inverseDirty = true;
        _shadowTransform = transform(parentTransform);
        m_position.x -= _shadowOffset.width;
        m_position.y -= _shadowOffset.height;
        m_transformDirty = m_inverseDirty = true;
        _shadowDirty = false;
    }

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, m_modelViewTransform);
    if (_currentLabelType == LabelType::STRING_TEXTURE) {
        drawTextSprite(renderer, flags);
    } else {
        draw(renderer, m_modelViewTransform, flags);
    }
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0) {
        // Visibility is tested only when the transform changed; otherwise the last result in
        // _insideBounds stands.
        _insideBounds = renderer->checkVisibility(transform, m_contentSize);
    }
    if (!_insideBounds) {
        return;
    }
    _customCommand.init(m_globalZOrder);
    // The renderer runs the command later, so the transform is captured by value. The label itself
    // is captured by pointer and must still exist then.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags != 0); };
    renderer->addCommand(&_customCommand);
}

void Label::onDraw(const Mat4& transform, bool) {
    // An empty page 0 ends the draw only when it is the sole page, as the letters may all lie on
    // further pages.
    if (m_textureAtlas == nullptr || (_batchNodes.size() == 1 && m_textureAtlas->getTotalQuads() == 0)) {
        return;
    }
    GLProgram* program = labelProgramOf(this);
    if (program == nullptr) {
        return;
    }
    program->use();
    GL::blendFunc(m_blendFunc.src, m_blendFunc.dst);
    if (_currentLabelType == LabelType::TTF) {
        program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                          _textColorF.a);
    }
    if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) {
        program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                          _effectColorF.a);
    }
    // The shadow goes first so that the text covers it. It leaves the shadow's matrix in the
    // program, which is why the label's transform is set only afterwards.
    if (_shadowEnabled) {
        drawShadowWithoutBlur();
    }
    program->setUniformsForBuiltins(transform);
    drawLetters();
}

void Label::drawLetters() {
    // Letter sprites of every page write their own quads first.
    for (SpriteBatchNode* batch : _batchNodes) {
        for (Node* child : batch->getChildren()) {
            // Children with a negative tag are skipped; they are not letters with a quad to
            // refresh.
            if (child->getTag() >= 0) {
                child->updateTransform();
            }
        }
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->drawQuads();
    }
}

// Draws the same quads a second time in the shadow's colour and place, then restores the label's
// colour and opacity for the text pass that follows.
void Label::drawShadowWithoutBlur() {
    const Color3B realColor = m_realColor;
    const uint8_t displayedOpacity = m_displayedOpacity;
    // Set before setColor because updateColor takes the alpha from m_displayedOpacity. A shadow
    // opacity of 0.5 on a label at 200 gives 100.
    m_displayedOpacity = static_cast<uint8_t>(_shadowOpacity * m_displayedOpacity);
    setColor(_shadowColor);

    labelProgramOf(this)->setUniformsForBuiltins(_shadowTransform);
    drawLetters();

    // Opacity is restored before the colour for the same reason: the quads are to be recoloured
    // with the label's own alpha.
    m_displayedOpacity = displayedOpacity;
    setColor(realColor);
}

void Label::drawTextSprite(Renderer* renderer, uint32_t parentFlags) {
    // setTextColor raises no dirty flag, so a changed fill is noticed here by comparison and the
    // text sprite is rebuilt before it is used.
    if (_fontDefinition._fontFillColor != _textColor) {
        updateContent();
    }
    if (_textSprite == nullptr) {
        return;
    }
    if (_shadowEnabled && _shadowNode == nullptr) {
        // The shadow shares the text sprite's texture and differs only in tint, opacity and
        // position, so the text is not rendered twice.
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
        if (_shadowNode != nullptr) {
            if (_blendFuncDirty) {
                _shadowNode->setBlendFunc(m_blendFunc);
            }
            _shadowNode->setAnchorPoint(Vec2::ZERO);
            _shadowNode->setColor(_shadowColor);
            _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * m_displayedOpacity));
            _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
            // Node::addChild is named explicitly because the label's own addChild ignores what it
            // is given.
            Node::addChild(_shadowNode, 0, -1);
        }
    }
    // Visited before the text sprite so that the shadow lies underneath.
    if (_shadowNode != nullptr) {
        _shadowNode->visit(renderer, m_modelViewTransform, parentFlags);
    }
    _textSprite->visit(renderer, m_modelViewTransform, parentFlags);
}

}  // namespace lumo2d
