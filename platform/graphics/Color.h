#pragma once
// A colour of the drawing context and the views: red, green, blue and alpha from 0 to 1, alpha
// not premultiplied.

namespace plat {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Color&) const = default;
};

}  // namespace plat
