#pragma once
// Distance fields for TrueType glyphs: each texel holds how far it lies from the glyph's edge, so
// scaled text stays sharp and can glow. The transform is the anti-aliased Euclidean one (an 8-point
// sequential sweep whose distances to edge pixels are refined from their coverage and gradient).

#include <cstdint>

namespace lumo2d {

// A new field of (w + 6) x (h + 6) bytes, released with free(): the glyph sits 3 columns in and in
// the top h rows; the edge reads 128, 16 levels a pixel, brighter inside, saturating 8 pixels out.
unsigned char* makeDistanceMap(const unsigned char* img, long width, long height);

// The unit gradient of every pixel strictly between 0 and 1 (not on the border); 0 elsewhere.
void computeGradient(const double* img, int w, int h, double* gx, double* gy);
// Distance from a pixel's centre to the edge that crosses it, from its coverage a and gradient.
double edgeDistance(double gx, double gy, double a);
// Distance from pixel c + (xi, yi) steps to the edge pixel that c points to with its offset (xc, yc).
double distanceToEdgePixel(const double* img, const double* gximg, const double* gyimg, int w, int c, int xc, int yc,
                           int xi, int yi);
// Distance of every pixel to the nearest edge, with the offset to that edge pixel; 1000000 where no
// pixel is covered.
void distanceTransform(const double* img, const double* gx, const double* gy, int w, int h, int16_t* distx,
                       int16_t* disty, double* dist);

}  // namespace lumo2d
