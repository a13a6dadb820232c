#pragma once
// The letter images of one font: texture pages and a definition per UTF-16 code unit. Bitmap and
// char-map fonts fill their atlas once; a TrueType atlas grows as labels prepare new letters,
// packing glyphs left to right in rows of the line height on 512x512 pages kept in memory and
// uploaded band by band. No glyph is ever copied outside its page: one that would pass the
// page's bottom opens a new page, and one larger than a page keeps only its advance.

#include "engine/base/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace lumo2d {

class Font;
class Texture2D;

struct FontLetterDefinition {
    unsigned short letterCharUTF16 = 0;
    float U = 0;  // top-left on the page, in points
    float V = 0;
    float width = 0;  // the box on the page, in points
    float height = 0;
    float offsetX = 0;  // from the pen, in pixels
    float offsetY = 0;
    int textureID = 0;
    bool validDefinition = false;
    int xAdvance = 0;
    int clipBottom = 0;
};

class FontAtlas : public Ref {
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;

    // Retains the font; a TrueType font gets its first, empty page at once.
    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void addLetterDefinition(const FontLetterDefinition& letterDefinition);
    // False, with only validDefinition (false) written, when the atlas holds no such letter.
    bool getLetterDefinitionForChar(char16_t letteCharUTF16, FontLetterDefinition& outDefinition) const;
    // Renders the letters not yet held; false at once for fonts other than TrueType.
    bool prepareLetterDefinitions(const std::u16string& utf16String);

    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot) const;
    // The pages by index, 0 up.
    const std::unordered_map<int64_t, Texture2D*>& getTextures() const { return _atlasTextures; }
    float getCommonLineHeight() const { return _commonLineHeight; }
    void setCommonLineHeight(float newHeight) { _commonLineHeight = newHeight; }
    Font* getFont() const { return _font; }

    int getCurrentPage() const { return _currentPage; }
    const unsigned char* getCurrentPageData() const { return _currentPageData; }
    int getCurrentPageDataSize() const { return _currentPageDataSize; }

private:
    // A zeroed page texture of the atlas's format, stored under the page index.
    void addEmptyPage(int slot);
    void uploadBand(int startY, int height);

    std::unordered_map<int64_t, Texture2D*> _atlasTextures;
    std::unordered_map<unsigned short, FontLetterDefinition> _fontLetterDefinitions;
    float _commonLineHeight = 0;
    Font* _font = nullptr;
    int _currentPage = 0;
    unsigned char* _currentPageData = nullptr;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    float _letterPadding = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
};

}  // namespace lumo2d
