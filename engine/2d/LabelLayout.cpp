// Label: content updates, letter records, quads and letter sprites.

#include "engine/2d/Font.h"
#include "engine/2d/Label.h"
#include "engine/2d/LabelTextFormatter.h"
#include "engine/2d/Sprite.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>

namespace lumo2d {

// Counts the line feeds in all units but the last, plus one: "ab\ncd\n" gives 1 + 1 = 2 lines, and
// "\n" alone gives 1. createStringSprites multiplies the result by the line height, so the count
// must be renewed whenever _currentUTF16String changes, as multilineText does.
void Label::computeStringNumLines() {
    const size_t length = _currentUTF16String.length();
    // The early return also guards the range below, where end() - 1 would step before begin() on
    // an empty string.
    if (length == 0) {
        _currNumLines = 0;
        return;
    }
    // A trailing line feed opens no line.
    _currNumLines = 1 + static_cast<int>(std::count(_currentUTF16String.begin(), _currentUTF16String.end() - 1, u'\n'));
}

// The font returns a new[] array that this method owns and frees after copying it. A null result
// leaves the list empty, and kerningAt then yields 0 for each letter.
void Label::computeHorizontalKernings(const std::u16string& stringToRender) {
    _horizontalKernings.clear();
    int count = 0;
    int* kernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(stringToRender, count);
    if (kernings != nullptr) {
        // A negative count is raised to 0 so that the range cannot run backwards.
        _horizontalKernings.assign(kernings, kernings + std::max(count, 0));
        delete[] kernings;
    }
}

int Label::kerningAt(size_t index) const {
    return index < _horizontalKernings.size() ? _horizontalKernings[index] : 0;
}

// Writes the record even when the definition is invalid, so that the record index stays equal to
// the code-unit index. The list grows but does not shrink here, so records past _limitShowCount
// may come from an earlier, longer text. The count equals index + 1 because createStringSprites
// resets it and records consecutive indexes.
bool Label::recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex) {
    if (static_cast<size_t>(spriteIndex) >= _lettersInfo.size()) {
        _lettersInfo.resize(static_cast<size_t>(spriteIndex) + 1);
    }
    LetterInfo& letter = _lettersInfo[static_cast<size_t>(spriteIndex)];
    letter.def = letterDef;
    letter.position = point;
    letter.contentSize = Size(letterDef.width, letterDef.height);
    ++_limitShowCount;
    return letterDef.validDefinition;
}

// Clears just the valid flag. Position, size and atlasIndex keep whatever an earlier layout left
// there, so readers must test validDefinition before using them.
bool Label::recordPlaceholderInfo(int spriteIndex) {
    if (static_cast<size_t>(spriteIndex) >= _lettersInfo.size()) {
        _lettersInfo.resize(static_cast<size_t>(spriteIndex) + 1);
    }
    _lettersInfo[static_cast<size_t>(spriteIndex)].def.validDefinition = false;
    ++_limitShowCount;
    return false;
}

// Rebuilds what the label shows. The line count and kernings come first because the layout under
// alignText reads them, and the old text sprite and shadow go before their replacements are made.
// The atlas decides the path: letters as quads with one, a single textured sprite without.
void Label::updateContent() {
    std::u16string utf16;
    // The conversion fills a local string, so if it fails the previous UTF-16 text stays in place.
    if (utf8ToUtf16(_utf8String, utf16)) {
        _currentUTF16String = utf16;
    }
    computeStringNumLines();
    if (_fontAtlas != nullptr) {
        computeHorizontalKernings(_currentUTF16String);
    }
    if (_textSprite != nullptr) {
        Node::removeChild(_textSprite, true);
        _textSprite = nullptr;
    }
    if (_shadowNode != nullptr) {
        Node::removeChild(_shadowNode, true);
        _shadowNode = nullptr;
    }
    if (_fontAtlas != nullptr) {
        alignText();
    } else {
        // In compatible mode _fontDefinition is used as it already stands; otherwise it is
        // refilled from the label's own fields. The stroke flag is written in both branches, so an
        // outline from an earlier update does not linger.
        if (!_compatibleMode) {
            _fontDefinition._fontName = _systemFont;
            _fontDefinition._fontSize = static_cast<int>(_systemFontSize);
            _fontDefinition._alignment = _hAlignment;
            _fontDefinition._vertAlignment = _vAlignment;
            _fontDefinition._dimensions = Size(static_cast<float>(_labelWidth), static_cast<float>(_labelHeight));
            _fontDefinition._fontFillColor = Color3B(_textColor);
            _fontDefinition._shadow._shadowEnabled = false;
            if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
                _fontDefinition._stroke._strokeEnabled = true;
                _fontDefinition._stroke._strokeSize = static_cast<float>(_outlineSize);
                _fontDefinition._stroke._strokeColor = Color3B(_effectColor);
            } else {
                _fontDefinition._stroke._strokeEnabled = false;
            }
        }
        createSpriteWithFontDefinition();
    }
    _contentDirty = false;
}

// Sets the label type first, which makes getLetter return null from then on, even if no sprite
// results. If the texture cannot be made, the method leaves the content size as it was.
void Label::createSpriteWithFontDefinition() {
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new Texture2D();
    if (!texture->initWithString(_utf8String.c_str(), _fontDefinition)) {
        texture->release();  // nothing to show (an empty text)
        return;
    }
    _textSprite = Sprite::createWithTexture(texture);
    // Gives up the reference that came from new, before the null check, so both outcomes release
    // it.
    texture->release();
    if (_textSprite == nullptr) {
        return;
    }
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty) {
        _textSprite->setBlendFunc(m_blendFunc);
    }
    Node::addChild(_textSprite, 0, -1);
    // The sprite is new, so it is handed the colour and opacity the label currently displays.
    _textSprite->updateDisplayedColor(m_displayedColor);
    _textSprite->updateDisplayedOpacity(m_displayedOpacity);
}

void Label::alignText() {
    if (_fontAtlas == nullptr || _currentUTF16String.empty()) {
        return;
    }
    // updateQuads appends at the end of each atlas, so the old quads must be gone first or the
    // previous text would stay among the new letters.
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->removeAllQuads();
    }
    // Runs before the pages are counted and before createStringSprites looks the letters up.
    _fontAtlas->prepareLetterDefinitions(_currentUTF16String);

    // One batch per page; a batch kept from an earlier atlas takes this atlas's page.
    const auto pages = static_cast<size_t>(_fontAtlas->getTextures().size());
    for (size_t page = 1; page < std::min(pages, _batchNodes.size()); ++page) {
        _batchNodes[page]->getTextureAtlas()->setTexture(_fontAtlas->getTexture(static_cast<int>(page)));
    }
    // The position in _batchNodes is the page number that textureID refers to. With 3 pages and 2
    // batches, the loop above retextures page 1 and this one adds page 2. Stopping at a failed
    // batch keeps the numbering unbroken; updateQuads and getLetter skip pages that have no batch.
    for (size_t page = _batchNodes.size(); page < pages; ++page) {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_fontAtlas->getTexture(static_cast<int>(page)), 29);
        if (batch == nullptr) {
            break;
        }
        batch->setAnchorPoint(Vec2(0, 1));
        batch->setPosition(Vec2::ZERO);
        Node::addChild(batch, 0, -1);
        _batchNodes.push_back(batch);
    }

    // The first layout measures the text. If it is too wide, multilineText rewrites the string
    // from those measurements, which makes the records stale, so the layout runs again.
    LabelTextFormatter::createStringSprites(this);
    if (_maxLineWidth > 0 && m_contentSize.width > static_cast<float>(_maxLineWidth) &&
        LabelTextFormatter::multilineText(this)) {
        LabelTextFormatter::createStringSprites(this);
    }
    // A set label width needs this pass even for left-aligned text, because it also widens the
    // content size to that width.
    if (_labelWidth > 0 || (_currNumLines > 1 && _hAlignment != TextHAlignment::LEFT)) {
        LabelTextFormatter::alignText(this);
    }

    // Letter sprites handed out by getLetter follow their letters.
    const auto length = static_cast<int>(_currentUTF16String.length());
    for (SpriteBatchNode* batch : _batchNodes) {
        const Vector<Node*> children = batch->getChildren();  // removal changes the list
        for (Node* child : children) {
            // The tag is the letter index that getLetter gave the sprite, so a tag at or past the
            // text length has no letter left.
            const int tag = child->getTag();
            if (tag >= length) {
                batch->removeChild(child, true);
            } else if (auto* sprite = dynamic_cast<Sprite*>(child); sprite != nullptr && tag >= 0) {
                // A layout stopped by the box height records fewer letters than the text has
                // units, so a tag below length may still lack a record.
                if (static_cast<size_t>(tag) >= _lettersInfo.size()) {
                    continue;
                }
                const FontLetterDefinition& def = _lettersInfo[static_cast<size_t>(tag)].def;
                const Rect rect(def.U, def.V, def.width, def.height);
                sprite->setTexture(_fontAtlas->getTexture(def.textureID));
                sprite->setTextureRect(rect, false, rect.size);
            }
        }
    }
    updateQuads();
    // Their quads now sit where their letters' did.
    for (SpriteBatchNode* batch : _batchNodes) {
        // A second pass is needed because updateQuads has only now assigned the atlas indexes. The
        // test against _limitShowCount keeps out records left by an earlier layout.
        for (Node* child : batch->getChildren()) {
            const int tag = child->getTag();
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite != nullptr && tag >= 0 && tag < _limitShowCount &&
                _lettersInfo[static_cast<size_t>(tag)].def.validDefinition) {
                sprite->setAtlasIndex(_lettersInfo[static_cast<size_t>(tag)].atlasIndex);
                sprite->setDirty(true);
            }
        }
    }
    updateColor();
}

// Uses _reusedLetter as a stamp: it takes on each letter's rectangle and position and is copied
// into the batch of that letter's page. Indexes run separately per page: letters on pages 0, 0 and
// 1 get 0, 1 and 0. Line feeds and letters without a glyph take no quad.
void Label::updateQuads() {
    for (int i = 0; i < _limitShowCount; ++i) {
        LetterInfo& letter = _lettersInfo[static_cast<size_t>(i)];
        if (!letter.def.validDefinition) {
            continue;
        }
        const auto page = static_cast<size_t>(letter.def.textureID);
        if (page >= _batchNodes.size()) {
            continue;
        }
        _reusedRect = Rect(letter.def.U, letter.def.V, letter.def.width, letter.def.height);
        _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
        _reusedLetter->setPosition(letter.position);
        SpriteBatchNode* batch = _batchNodes[page];
        // The count before the insertion is the index the new quad will have.
        const int64_t index = batch->getTextureAtlas()->getTotalQuads();
        letter.atlasIndex = static_cast<int>(index);
        batch->insertQuadFromSprite(_reusedLetter, index);
    }
}

// Makes letter sprites on demand and keeps them as batch children tagged with the index, so a
// second call returns the same sprite. Indexes count code units of the laid-out text, including
// line feeds added by wrapping; a line feed yields null.
Sprite* Label::getLetter(int letterIndex) {
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) {
        return nullptr;
    }
    if (_contentDirty) {
        updateContent();
    }
    // Checked after the update above, which may have produced a text sprite or changed the number
    // of letters.
    if (_textSprite != nullptr || letterIndex < 0 || letterIndex >= _limitShowCount) {
        return nullptr;
    }
    const LetterInfo& letter = _lettersInfo[static_cast<size_t>(letterIndex)];
    const auto page = static_cast<size_t>(letter.def.textureID);
    if (!letter.def.validDefinition || page >= _batchNodes.size()) {
        return nullptr;
    }
    SpriteBatchNode* batch = _batchNodes[page];
    if (auto* existing = dynamic_cast<Sprite*>(batch->getChildByTag(letterIndex))) {
        return existing;
    }
    const Rect rect(letter.def.U, letter.def.V, letter.def.width, letter.def.height);
    Sprite* sprite = Sprite::createWithTexture(_fontAtlas->getTexture(letter.def.textureID), rect);
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->setBatchNode(batch);
    // letter.position is the top left corner, while the sprite is placed by its centre: a letter
    // at (10, 40) of size 8 by 12 goes to (14, 34).
    sprite->setPosition(Vec2(letter.position.x + rect.size.width / 2, letter.position.y - rect.size.height / 2));
    sprite->setOpacity(m_realOpacity);
    // updateQuads has already written this letter's quad, so the sprite is tied to it through
    // atlasIndex instead of adding another.
    batch->addSpriteWithoutQuad(sprite, letter.atlasIndex, letterIndex);
    return sprite;
}

}  // namespace lumo2d
