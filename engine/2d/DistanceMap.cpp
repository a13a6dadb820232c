/*
 * Turns 8-bit glyph coverage into a byte map of signed distances to the glyph's edge.
 * makeDistanceMap copies the glyph into a larger field, then runs computeGradient and
 * distanceTransform twice, on the coverage and on its inverse, and joins both results into one
 * byte per pixel. The transform gives each pixel a starting distance and sweeps the rows up and
 * down, letting neighbours pass on the offset of the nearest edge pixel they know. Image and
 * gradients handed to the transform must belong together, because distances are refined from both.
 */
#include "engine/2d/DistanceMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace lumo2d {

namespace {

constexpr int kSpread = 3;        // margin on each side of the glyph
constexpr double kFar = 1000000;  // no edge found yet
constexpr double kSqrt2 = 1.4142136;
// Every accepted change lowers a distance by more than this, so rounding noise cannot keep the
// sweeps running forever.
constexpr double kMinimumGain = 0.001;  // a new path must be shorter by this much

// One image's sweeps (rows of at least two pixels; the field's margins see to that).
class Sweeper {
public:
    Sweeper(const double* img, const double* gx, const double* gy, int w, int16_t* distx, int16_t* disty, double* dist)
        : m_img(img), m_gx(gx), m_gy(gy), m_w(w), m_distx(distx), m_disty(disty), m_dist(dist) {}

    // Pixel i tries the edge pixel of its neighbour c, which lies (dx, dy) from it.
    void tryNeighbour(int i, int c, int dx, int dy) {
        // An offset leads from the edge pixel to its owner, and (dx, dy) is the step from c to i,
        // so their sum is i's offset from the same edge pixel. With w = 10, pixel 34 with offset
        // (2, 1) refers to 22; pixel 35 tries (3, 1), and 35 - 3 - 10 is 22 again.
        const int cx = m_distx[c];
        const int cy = m_disty[c];
        const int newx = cx + dx;
        const int newy = cy + dy;
        const double newdist = distanceToEdgePixel(m_img, m_gx, m_gy, m_w, c, cx, cy, newx, newy);
        if (newdist < m_dist[i] - kMinimumGain) {
            m_distx[i] = static_cast<int16_t>(newx);
            m_disty[i] = static_cast<int16_t>(newy);
            m_dist[i] = newdist;
            m_changed = true;
        }
    }
    // Covered pixels and edge pixels at least half covered start at 0 or less and keep their own
    // edge. Distances only fall, so a settled pixel stays settled.
    bool settled(int i) const { return m_dist[i] <= 0; }

    bool m_changed = false;

private:
    const double* m_img;
    const double* m_gx;
    const double* m_gy;
    int m_w;
    int16_t* m_distx;
    int16_t* m_disty;
    double* m_dist;
};

// Takes distances from the row above and from the left, then runs back to take them from the
// right, so one call can carry an edge across the whole row. The first and last pixels are handled
// apart because they lack neighbours on one side. Needs y of at least 1.
void forwardRow(Sweeper& s, int w, int y) {
    int i = y * w;
    if (!s.settled(i)) {
        s.tryNeighbour(i, i - w, 0, 1);
        s.tryNeighbour(i, i - w + 1, -1, 1);
    }
    for (int x = 1; x < w - 1; ++x) {
        i = y * w + x;
        if (s.settled(i)) {
            continue;
        }
        s.tryNeighbour(i, i - 1, 1, 0);
        s.tryNeighbour(i, i - w - 1, 1, 1);
        s.tryNeighbour(i, i - w, 0, 1);
        s.tryNeighbour(i, i - w + 1, -1, 1);
    }
    i = y * w + w - 1;
    if (!s.settled(i)) {
        s.tryNeighbour(i, i - 1, 1, 0);
        s.tryNeighbour(i, i - w - 1, 1, 1);
        s.tryNeighbour(i, i - w, 0, 1);
    }
    for (int x = w - 2; x >= 0; --x) {
        i = y * w + x;
        if (!s.settled(i)) {
            s.tryNeighbour(i, i + 1, -1, 0);
        }
    }
}

// The mirror image of forwardRow: it reads the row below, so y may be at most h - 2.
void backwardRow(Sweeper& s, int w, int y) {
    int i = y * w + w - 1;
    if (!s.settled(i)) {
        s.tryNeighbour(i, i + w, 0, -1);
        s.tryNeighbour(i, i + w - 1, 1, -1);
    }
    for (int x = w - 2; x > 0; --x) {
        i = y * w + x;
        if (s.settled(i)) {
            continue;
        }
        s.tryNeighbour(i, i + 1, -1, 0);
        s.tryNeighbour(i, i + w + 1, -1, -1);
        s.tryNeighbour(i, i + w, 0, -1);
        s.tryNeighbour(i, i + w - 1, 1, -1);
    }
    i = y * w;
    if (!s.settled(i)) {
        s.tryNeighbour(i, i + 1, -1, 0);
        s.tryNeighbour(i, i + w + 1, -1, -1);
        s.tryNeighbour(i, i + w, 0, -1);
    }
    for (int x = 1; x < w; ++x) {
        i = y * w + x;
        if (!s.settled(i)) {
            s.tryNeighbour(i, i - 1, 1, 0);
        }
    }
}

}  // namespace

void computeGradient(const double* img, int w, int h, double* gx, double* gy) {
    std::fill(gx, gx + static_cast<size_t>(w) * h, 0.0);
    std::fill(gy, gy + static_cast<size_t>(w) * h, 0.0);
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int k = y * w + x;
            if (img[k] <= 0 || img[k] >= 1) {
                continue;
            }
            // Right column minus left, and below lower row minus upper, so the vector points
            // towards higher coverage. Columns of 0, 0.5 and 1 give gx = 3.414 and gy = 0, which
            // normalises to (1, 0).
            gx[k] = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] + kSqrt2 * img[k + 1] +
                    img[k + w + 1];
            gy[k] = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] + kSqrt2 * img[k + w] +
                    img[k + w + 1];
            const double length = gx[k] * gx[k] + gy[k] * gy[k];
            // Balanced surroundings give a zero vector, which stays zero instead of being divided
            // by 0; edgeDistance accepts that.
            if (length > 0) {
                const double root = std::sqrt(length);
                gx[k] /= root;
                gy[k] /= root;
            }
        }
    }
}

double edgeDistance(double gx, double gy, double a) {
    if (gx == 0 || gy == 0) {
        return 0.5 - a;  // the edge is straight across the pixel
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0) {
        gx /= length;
        gy /= length;
    }
    // By symmetry every direction folds into the one octant where gx >= gy > 0, so the three cases
    // below are enough.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) {
        std::swap(gx, gy);
    }
    // a1 is the coverage at which the edge reaches a second corner of the pixel. Below it the
    // covered part is a triangle, above 1 - a1 the uncovered part is, and between them distance
    // changes linearly. For (0.8, 0.6), a1 is 0.375, and a coverage of 0.4 gives 0.1 * 0.8 = 0.08.
    // Negative results mean the centre lies inside.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double distanceToEdgePixel(const double* img, const double* gximg, const double* gyimg, int w, int c, int xc, int yc,
                           int xi, int yi) {
    const int closest = c - xc - yc * w;
    const double a = std::clamp(img[closest], 0.0, 1.0);
    // An uncovered pixel is no edge, so a neighbour that has found nothing yet offers kFar, which
    // never counts as a gain.
    if (a == 0.0) {
        return kFar;
    }
    const double dx = xi;
    const double dy = yi;
    const double di = std::sqrt(dx * dx + dy * dy);
    // Away from the edge pixel the step itself serves as the edge's direction; only at the edge
    // pixel is the gradient needed. Three pixels to the side of a quarter-covered pixel gives 3 +
    // 0.25 = 3.25.
    const double df = di == 0 ? edgeDistance(gximg[closest], gyimg[closest], a) : edgeDistance(dx, dy, a);
    return di + df;
}

void distanceTransform(const double* img, const double* gx, const double* gy, int w, int h, int16_t* distx,
                       int16_t* disty, double* dist) {
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        distx[i] = 0;
        disty[i] = 0;
        if (img[i] <= 0) {
            // A zero offset makes each pixel its own candidate at first; fully covered and partly
            // covered pixels are the sources the sweeps spread from.
            dist[i] = kFar;
        } else if (img[i] < 1) {
            dist[i] = edgeDistance(gx[i], gy[i], img[i]);
        } else {
            dist[i] = 0;
        }
    }
    Sweeper sweeper(img, gx, gy, w, distx, disty, dist);
    // Repeats until a full down-and-up pass improves nothing, since a better offset may have to
    // travel in several directions.
    do {
        sweeper.m_changed = false;
        for (int y = 1; y < h; ++y) {
            forwardRow(sweeper, w, y);
        }
        for (int y = h - 2; y >= 0; --y) {
            backwardRow(sweeper, w, y);
        }
    } while (sweeper.m_changed);
}

unsigned char* makeDistanceMap(const unsigned char* img, long width, long height) {
    const int w = static_cast<int>(width) + 2 * kSpread;
    const int h = static_cast<int>(height) + 2 * kSpread;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<double> image(n, 0.0);
    std::vector<double> gx(n, 0.0);
    std::vector<double> gy(n, 0.0);
    std::vector<double> outside(n, 0.0);
    std::vector<double> inside(n, 0.0);
    std::vector<int16_t> distx(n, 0);
    std::vector<int16_t> disty(n, 0);

    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            image[static_cast<size_t>(y * w + kSpread + x)] = img[y * width + x] / 255.0;
        }
    }

    computeGradient(image.data(), w, h, gx.data(), gy.data());
    distanceTransform(image.data(), gx.data(), gy.data(), w, h, distx.data(), disty.data(), outside.data());
    for (double& d : outside) {
        // Edge pixels more than half covered come out negative here but positive in the inverse;
        // clamping both keeps that distance from being counted twice.
        d = std::max(d, 0.0);
    }

    for (double& v : image) {
        v = 1 - v;
    }
    computeGradient(image.data(), w, h, gx.data(), gy.data());
    // The offset arrays can be used again because distanceTransform resets them.
    distanceTransform(image.data(), gx.data(), gy.data(), w, h, distx.data(), disty.data(), inside.data());
    for (double& d : inside) {
        d = std::max(d, 0.0);
    }

    // Allocated with malloc because the caller releases it with free; null when that allocation
    // fails.
    auto* out = static_cast<unsigned char*>(std::malloc(n));
    if (out == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < n; ++i) {
        // A pixel 0.7 covered on a straight edge has outside 0 and inside 0.2, so 128 + 3.2 is
        // stored as 131. A blank glyph has outside at kFar throughout and becomes all 0. The clamp
        // must precede the cast, which is undefined for values beyond a byte.
        const double d = std::clamp(128.0 - 16.0 * (outside[i] - inside[i]), 0.0, 255.0);
        out[i] = static_cast<unsigned char>(d);
    }
    return out;
}

}  // namespace lumo2d
