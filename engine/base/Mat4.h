#pragma once
// A 4x4 single-precision matrix, column-major: m[c*4 + r] is row r, column c, and the
// translation sits in m[12..14]. Points are column vectors, so in A x B the transform B applies
// first. Products form every result column before storing any, so dst may be an operand.

#include "engine/base/Vec3.h"
#include "engine/base/Vec4.h"

namespace lumo2d {

class Mat4 {
public:
    float m[16];

    static const Mat4 IDENTITY;

    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // The values are given row by row and stored column by column.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
                   float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44} {}

    void set(const Mat4& mat) { *this = mat; }

    static void createLookAt(const Vec3& eyePosition, const Vec3& targetPosition, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ, float targetCenterX,
                             float targetCenterY, float targetCenterZ, float upX, float upY, float upZ, Mat4* dst);
    // fieldOfView in degrees. A half-angle that is a multiple of pi/2 leaves dst untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                            float zFarPlane, Mat4* dst);
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);

    // False, and nothing changed, for a singular matrix.
    bool inverse();
    Mat4 getInversed() const;

    void multiply(const Mat4& mat);
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    Mat4 operator*(const Mat4& mat) const;

    void translate(float x, float y, float z);

    // w = 1; never divides by the fourth component.
    void transformPoint(Vec3* point) const { transformVector(point->x, point->y, point->z, 1.0f, point); }
    void transformPoint(const Vec3& point, Vec3* dst) const { transformVector(point.x, point.y, point.z, 1.0f, dst); }
    void transformVector(float x, float y, float z, float w, Vec3* dst) const {
        *dst = Vec3(row(0, x, y, z, w), row(1, x, y, z, w), row(2, x, y, z, w));
    }
    void transformVector(Vec4* vector) const;
    void transformVector(const Vec4& vector, Vec4* dst) const;

private:
    // The r-th component of M x (x, y, z, w), summed left to right.
    float row(int r, float x, float y, float z, float w) const {
        return m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r] * w;
    }
};

inline constexpr Mat4 Mat4::IDENTITY{};

// dst[i] = m[i] * scalar for all 16 elements; dst may be m.
void multiplyMatrixByScalar(const float* m, float scalar, float* dst);

}  // namespace lumo2d
