#pragma once
// Bitmap fonts. No font configuration is cached yet.

namespace lumo2d {

class FontFNT {
public:
    static void purgeCachedData() {}
};

}  // namespace lumo2d
