#pragma once
// A font as the views and the drawing context name it; drawing turns it into a pango description.

#include <string>

namespace plat {

struct Font {
    std::string family = "Helvetica";
    double pointSize = 17;
    bool bold = false;
    bool italic = false;

    static Font systemFontOfSize(double size) { return {"Helvetica", size, false, false}; }
    static Font boldSystemFontOfSize(double size) { return {"Helvetica", size, true, false}; }
    bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };

}  // namespace plat
