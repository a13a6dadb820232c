#pragma once
// The engine's vector-math kit: column-major 4 x 4 and 3 x 3 float matrices, three- and
// four-float vectors, points, and the general inverse. m[c][r] is column c, row r; the
// translation is the fourth column. A default-made matrix or vector holds no set value:
// build from Matrix4(1.0f) (identity) or Vector3(0.0f).
//
// GLM lies underneath and stays inside the 3D engine: nothing outside it includes this.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_access.hpp>

namespace Vectormath::Aos {

using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Matrix3 = glm::mat3;
using Matrix4 = glm::mat4;

// A position: a 4 x 4 matrix applies to it with w = 1, translation included.
struct Point3 : glm::vec3 {
    using glm::vec3::vec3;
    Point3(const glm::vec3& v) : glm::vec3(v) {}
};

inline Vector4 operator*(const Matrix4& m, const Point3& p) {
    return m * Vector4(p, 1.0f);
}

inline Vector3 minPerElem(const Vector3& a, const Vector3& b) {
    return glm::min(a, b);
}

inline Vector3 maxPerElem(const Vector3& a, const Vector3& b) {
    return glm::max(a, b);
}

using glm::cross;
using glm::dot;
using glm::inverse;
using glm::length;
using glm::normalize;
using glm::row;
using glm::transpose;

}  // namespace Vectormath::Aos

namespace Hollo3D {

using Vectormath::Aos::Matrix3;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::maxPerElem;
using Vectormath::Aos::minPerElem;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

}  // namespace Hollo3D
