#pragma once
// A colour of the drawing context and the views: red, green, blue and alpha from 0 to 1, alpha
// not premultiplied. Two colours are equal when all four components are.

namespace plat {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Color&) const = default;

    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color clearColor() { return {0, 0, 0, 0}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    Color colorWithAlphaComponent(double a) const { return {red, green, blue, a}; }
};

}  // namespace plat
