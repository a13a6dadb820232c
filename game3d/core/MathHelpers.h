#pragma once
// Small functions on the kit's matrices and vectors that the camera, bodies, widgets and render
// passes share. A plane is (a, b, c, d) for the points where a x + b y + c z + d = 0; a frustum is
// six planes in the order right, left, bottom, top, far, near; a packed colour is R, G, B, A with
// R in the lowest byte.

#include "game3d/core/Vectormath.h"

#include <cstdint>

namespace Hollo3D {

// (P . L) I - L P^T: projects points from the light onto the plane; L.w = 0 makes L a direction.
Matrix4 MatrixPlaneShadow(const Vector4& light, const Vector4& plane);
// The mirror in a plane whose normal has unit length.
Matrix4 MatrixReflect(const Vector4& plane);
// q.xyz := upper 3 x 3 of a times q.xyz; q.w := fourth column of b . q (the old q). With a the view
// and b the camera matrix this carries a world plane into the camera's space.
void TransformPlane(Vector4& plane, const Matrix4& a, const Matrix4& b);
// Tangent and bitangent of a unit normal.
void BasisFromNormal(Vector3& tangent, Vector3& bitangent, const Vector3& normal);
// The six planes of a view-projection, each scaled to a unit normal.
void ExtractFrustumPlanes(Vector4 planes[6], const Matrix4& viewProjection);
// False as soon as the sphere lies wholly behind one plane (a distance of exactly -r counts).
bool SphereInFrustum(const Vector4 planes[6], float x, float y, float z, float radius);
// The part of a plane the view-projection sees, up to its far plane: a convex fan of at most 5
// points on the plane, inside the four side planes and the far one. 0 when the view misses it.
int VisiblePlanePolygon(Vector3 out[5], const Vector4& plane, const Matrix4& viewProjection);
// A quarter turn about X of the matrix's second and third columns.
void MatrixRotateYZ(Matrix4& m, bool positive);
// Columns (x, y, z) become (-y, z, -x): from the engine's x-forward, z-up axes to a view's.
void RotateAxes(Matrix3& m);
// The angle brought into -pi .. pi.
float WrapAngle(float radians);
// 1, -1, or 0 for zero and NaN.
float Sign(float x);
void SwapFloat(float& a, float& b);
// Each channel rounded to 0..255; NaN gives 0.
uint32_t ColorToBytes(const Vector4& color);
Vector4 BytesToColor(uint32_t packed);
// Every component clamped between lo and hi, whichever is larger.
void ClampColor(Vector4& color, float lo, float hi);

}  // namespace Hollo3D
