#pragma once
// What labels hand to fonts: the description of a system-font text for text textures, and the
// TrueType configuration with its glyph collection.

#include "engine/base/Color.h"
#include "engine/base/Size.h"

#include <cstdint>
#include <string>

namespace lumo2d {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset;
    float _shadowBlur = 0.0f;
    float _shadowOpacity = 0.0f;
};

struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B(0, 0, 0);
    float _strokeSize = 0.0f;
};

struct FontDefinition {
    std::string _fontName;
    int _fontSize = 0;
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    Size _dimensions;
    Color3B _fontFillColor = Color3B(255, 255, 255);
    FontShadow _shadow;
    FontStroke _stroke;
};

// Which characters a font prepares in advance.
enum class GlyphCollection : int32_t { DYNAMIC = 0, NEHE = 1, ASCII = 2, CUSTOM = 3 };

struct TTFConfig {
    std::string fontFilePath;
    int fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;
};

}  // namespace lumo2d
