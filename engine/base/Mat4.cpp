/*
 * Builds camera, projection and rotation matrices and does the products, inverse and vector
 * transforms on them. The create functions write into a matrix the caller supplies. The other
 * product forms and translate all end in the static multiply. Rotations take radians, while the
 * perspective field of view is in degrees.
 */
#include "engine/base/Mat4.h"

#include <cmath>
#include <cstring>

namespace lumo2d {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kHalfPi = 1.5707963705062866;                 // pi/2 in single precision
constexpr double kRightAngleTolerance = 9.999999974752427e-7;  // 1e-6 in single precision

}  // namespace

void Mat4::createLookAt(const Vec3& eyePosition, const Vec3& targetPosition, const Vec3& up, Mat4* dst) {
    createLookAt(eyePosition.x, eyePosition.y, eyePosition.z, targetPosition.x, targetPosition.y, targetPosition.z,
                 up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ, float targetCenterX,
                        float targetCenterY, float targetCenterZ, float upX, float upY, float upZ, Mat4* dst) {
    const Vec3 eye(eyePositionX, eyePositionY, eyePositionZ);
    const Vec3 target(targetCenterX, targetCenterY, targetCenterZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    Vec3 zaxis;
    // The z axis points from the target back to the eye, so the camera looks along its negative z.
    // With the eye at (0, 0, 5) and the target at the origin it is (0, 0, 1).
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();
    Vec3 xaxis;
    // Needs an up vector that is not parallel to the view direction, or the cross product is zero
    // and gives no x axis.
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = dst->m;
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    // Moves the eye to the origin: in the example above d[14] is -5, so the target lands at z =
    // -5.
    d[12] = -xaxis.dot(eye);
    d[13] = -yaxis.dot(eye);
    d[14] = -zaxis.dot(eye);
    d[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst) {
    const float f_n = 1.0f / (zFarPlane - zNearPlane);
    const double theta = fieldOfView * kDegreesToRadians * 0.5f;
    // Tested before dst is cleared, so a refused angle keeps the old matrix. A field of view of 0
    // is caught here too, as its tangent of 0 would end up as a divisor.
    if (std::fabs(std::fmod(theta, kHalfPi)) < kRightAngleTolerance) {
        return;
    }
    const float divisor = static_cast<float>(std::tan(theta));
    const float factor = 1.0f / divisor;

    std::memset(dst->m, 0, sizeof dst->m);
    dst->m[0] = factor * (1.0f / aspectRatio);
    dst->m[5] = factor;
    // Maps z = -near to -1 and z = -far to 1 once divided by w, which m[11] makes -z. With near 1
    // and far 3, m[10] is -2 and m[14] is -3, so z = -3 gives 3 over a w of 3.
    dst->m[10] = -(zNearPlane + zFarPlane) * f_n;
    dst->m[11] = -1.0f;
    dst->m[14] = (zFarPlane * -2.0f) * zNearPlane * f_n;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* dst) {
    std::memset(dst->m, 0, sizeof dst->m);
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNearPlane - zFarPlane);
    // With left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x = 0 maps to -1 and x = 800
    // to 1.
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (bottom + top) / (bottom - top);
    dst->m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    dst->m[15] = 1.0f;
}

void Mat4::createRotationX(float angle, Mat4* dst) {
    *dst = IDENTITY;
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    // A positive quarter turn takes +y to +z.
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

void Mat4::createRotationY(float angle, Mat4* dst) {
    *dst = IDENTITY;
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

bool Mat4::inverse() {
    const float* s = m;
    // The a values are the 2x2 determinants of the first two stored columns, the b values those of
    // the last two. The determinant and every cofactor are built from these twelve.
    const float a0 = s[0] * s[5] - s[1] * s[4];
    const float a1 = s[0] * s[6] - s[2] * s[4];
    const float a2 = s[0] * s[7] - s[3] * s[4];
    const float a3 = s[1] * s[6] - s[2] * s[5];
    const float a4 = s[1] * s[7] - s[3] * s[5];
    const float a5 = s[2] * s[7] - s[3] * s[6];
    const float b0 = s[8] * s[13] - s[9] * s[12];
    const float b1 = s[8] * s[14] - s[10] * s[12];
    const float b2 = s[8] * s[15] - s[11] * s[12];
    const float b3 = s[9] * s[14] - s[10] * s[13];
    const float b4 = s[9] * s[15] - s[11] * s[13];
    const float b5 = s[10] * s[15] - s[11] * s[14];

    const float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    if (std::fabs(det) <= kMathTolerance) {
        return false;
    }

    // s points at m itself, so writing the cofactors straight into m would spoil elements still to
    // be read.
    float adjugate[16];
    adjugate[0] = s[5] * b5 - s[6] * b4 + s[7] * b3;
    adjugate[1] = -s[1] * b5 + s[2] * b4 - s[3] * b3;
    adjugate[2] = s[13] * a5 - s[14] * a4 + s[15] * a3;
    adjugate[3] = -s[9] * a5 + s[10] * a4 - s[11] * a3;
    adjugate[4] = -s[4] * b5 + s[6] * b2 - s[7] * b1;
    adjugate[5] = s[0] * b5 - s[2] * b2 + s[3] * b1;
    adjugate[6] = -s[12] * a5 + s[14] * a2 - s[15] * a1;
    adjugate[7] = s[8] * a5 - s[10] * a2 + s[11] * a1;
    adjugate[8] = s[4] * b4 - s[5] * b2 + s[7] * b0;
    adjugate[9] = -s[0] * b4 + s[1] * b2 - s[3] * b0;
    adjugate[10] = s[12] * a4 - s[13] * a2 + s[15] * a0;
    adjugate[11] = -s[8] * a4 + s[9] * a2 - s[11] * a0;
    adjugate[12] = -s[4] * b3 + s[5] * b1 - s[6] * b0;
    adjugate[13] = s[0] * b3 - s[1] * b1 + s[2] * b0;
    adjugate[14] = -s[12] * a3 + s[13] * a1 - s[14] * a0;
    adjugate[15] = s[8] * a3 - s[9] * a1 + s[10] * a0;

    multiplyMatrixByScalar(adjugate, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 copy(*this);
    // The result is not passed on: for a singular matrix the returned copy equals this one.
    copy.inverse();
    return copy;
}

void Mat4::multiply(const Mat4& mat) {
    multiply(*this, mat, this);
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) {
    float product[16];
    for (int c = 0; c < 4; ++c) {
        const float* b = &m2.m[c * 4];
        for (int r = 0; r < 4; ++r) {
            product[c * 4 + r] = (m1.m[r] * b[0] + m1.m[4 + r] * b[1]) + m1.m[8 + r] * b[2] + m1.m[12 + r] * b[3];
        }
    }
    std::memcpy(dst->m, product, sizeof product);
}

Mat4 Mat4::operator*(const Mat4& mat) const {
    Mat4 result(*this);
    result.multiply(mat);
    return result;
}

void Mat4::translate(float x, float y, float z) {
    Mat4 t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    // The offset applies before the existing transform, so it is in local units: on a matrix that
    // scales by 2, an x of 3 adds 6 to m[12].
    multiply(*this, t, this);
}

void Mat4::transformVector(Vec4* vector) const {
    transformVector(*vector, vector);
}

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const {
    const Vec4 v = vector;
    *dst = Vec4(row(0, v.x, v.y, v.z, v.w), row(1, v.x, v.y, v.z, v.w), row(2, v.x, v.y, v.z, v.w),
                row(3, v.x, v.y, v.z, v.w));
}

void multiplyMatrixByScalar(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) {
        dst[i] = m[i] * scalar;
    }
}

}  // namespace lumo2d
