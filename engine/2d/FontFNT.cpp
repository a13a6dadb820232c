/*
 * Loads BMFont descriptions and converts their characters into atlas letters. FNTConfigLoadFile
 * fills a map shared by all these fonts, create takes a description from it and makes sure the
 * letter image loads, and createFontAtlas copies the rectangles out and attaches that image. Each
 * font retains its description, so purging the map does not pull it from under a living font.
 */
#include "engine/2d/FontFNT.h"

#include "engine/2d/BMFontConfiguration.h"
#include "engine/2d/FontAtlas.h"
#include "engine/base/Director.h"
#include "engine/base/Map.h"
#include "engine/renderer/TextureCache.h"

namespace lumo2d {

namespace {

Map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

}  // namespace

BMFontConfiguration* FNTConfigLoadFile(const std::string& file) {
    if (s_configurations == nullptr) {
        s_configurations = new Map<std::string, BMFontConfiguration*>();
    }
    BMFontConfiguration* configuration = s_configurations->at(file);
    if (configuration == nullptr) {
        configuration = BMFontConfiguration::create(file);
        // A failed parse is not stored, so the next call for the same name tries again.
        if (configuration != nullptr) {
            s_configurations->insert(file, configuration);
        }
    }
    return configuration;
}

void FontFNT::purgeCachedData() {
    if (s_configurations != nullptr) {
        s_configurations->clear();
        delete s_configurations;
        // Back to null, so that the next load starts a fresh map.
        s_configurations = nullptr;
    }
}

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* newConf = FNTConfigLoadFile(fntFilePath);
    if (newConf == nullptr) {
        return nullptr;
    }
    // This only tests the image. The font does not keep the pointer, and createFontAtlas asks for
    // the image again by name.
    if (Director::getInstance()->getTextureCache()->addImage(newConf->_atlasName) == nullptr) {
        return nullptr;
    }
    auto* font = new FontFNT(newConf, imageOffset);
    font->autorelease();
    return font;
}

FontFNT::FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset) : _configuration(theContfig) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The offset arrives in pixels: (10, 4) at scale 2 is kept as (5, 2).
    _imageOffset = Vec2(imageOffset.x / scale, imageOffset.y / scale);
    _configuration->retain();
}

FontFNT::~FontFNT() {
    _configuration->release();
}

int FontFNT::getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const {
    if (_configuration->_kerningDictionary == nullptr) {
        return 0;
    }
    // The first code fills the high 16 bits and the second the low ones, so AV and VA are
    // different keys. A (65) then V (86) gives 65 * 65536 + 86 = 4259926.
    const int key = static_cast<int>((static_cast<unsigned>(firstChar) << 16) | (secondChar & 0xffffu));
    tKerningHashElement* element = nullptr;
    HASH_FIND_INT(_configuration->_kerningDictionary, &key, element);
    return element != nullptr ? element->amount : 0;
}

int* FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) {
        return nullptr;
    }
    int* sizes = new int[text.size()];
    sizes[0] = 0;
    for (size_t c = 1; c < text.size(); ++c) {
        // Each entry is the adjustment between a letter and the one before it, hence the 0 in
        // front: "AVA" gives 0, then AV, then VA. The caller frees the array with delete[].
        sizes[c] = getHorizontalKerningForChars(text[c - 1], text[c]);
    }
    return sizes;
}

FontAtlas* FontFNT::createFontAtlas() {
    auto* tempAtlas = new FontAtlas(*this);
    if (_configuration->_fontDefDictionary == nullptr || _configuration->_characterSet == nullptr ||
        _configuration->_characterSet->empty() || _configuration->_commonHeight == 0) {
        tempAtlas->release();
        return nullptr;
    }
    tempAtlas->setCommonLineHeight(static_cast<float>(_configuration->_commonHeight));
    const float scale = Director::getInstance()->getContentScaleFactor();
    tFontDefHashElement* current = nullptr;
    tFontDefHashElement* next = nullptr;
    HASH_ITER(hh, _configuration->_fontDefDictionary, current, next) {
        const BMFontDef& fontDef = current->fontDef;
        FontLetterDefinition tempDefinition;
        tempDefinition.letterCharUTF16 = static_cast<unsigned short>(fontDef.charID & 0xffff);
        // The rectangle goes from pixels to points before the offset is added: x 64 at scale 2
        // with an offset of 5 gives 37. The letter offsets and the advance below are copied
        // unscaled.
        tempDefinition.U = fontDef.rect.origin.x / scale + _imageOffset.x;
        tempDefinition.V = fontDef.rect.origin.y / scale + _imageOffset.y;
        tempDefinition.width = fontDef.rect.size.width / scale;
        tempDefinition.height = fontDef.rect.size.height / scale;
        tempDefinition.offsetX = fontDef.xOffset;
        tempDefinition.offsetY = fontDef.yOffset;
        tempDefinition.textureID = 0;
        tempDefinition.validDefinition = true;
        tempDefinition.xAdvance = fontDef.xAdvance;
        tempDefinition.clipBottom = 0;
        tempAtlas->addLetterDefinition(tempDefinition);
    }
    Texture2D* tempTexture = Director::getInstance()->getTextureCache()->addImage(_configuration->_atlasName);
    // The image that loaded in create may fail to load now, and then the half-built atlas is
    // released instead of returned.
    if (tempTexture == nullptr) {
        tempAtlas->release();
        return nullptr;
    }
    tempAtlas->addTexture(tempTexture, 0);
    return tempAtlas;
}

}  // namespace lumo2d
