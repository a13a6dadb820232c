#pragma once
// TrueType fonts. The rasteriser library is never opened yet.

namespace lumo2d {

class FontFreeType {
public:
    static void shutdownFreeType() {}
};

}  // namespace lumo2d
