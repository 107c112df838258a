#pragma once

#include "KorvMatrix4.h"
#include "KorvQuaternion.h"
#include "KorvVector3.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <cstdint>

namespace Korvid {

// Conversions between the engine's doubles and Bullet's single precision. A Matrix4 (row
// vectors, translation in row 3) maps to a transform whose basis rows are the matrix's
// columns: basis row r is (m[0][r], m[1][r], m[2][r]), the origin m[3][0..2].

inline btScalar toScalar(double value)
{
    return static_cast<btScalar>(value);
}

inline btVector3 toBullet(const Vector3& v)
{
    return btVector3(toScalar(v.x), toScalar(v.y), toScalar(v.z));
}

inline Vector3 toVector3(const btVector3& v)
{
    return Vector3(v.x(), v.y(), v.z());
}

inline btTransform toBullet(const Matrix4& m)
{
    const btMatrix3x3 basis(static_cast<btScalar>(m.m[0][0]), static_cast<btScalar>(m.m[1][0]),
        static_cast<btScalar>(m.m[2][0]), static_cast<btScalar>(m.m[0][1]), static_cast<btScalar>(m.m[1][1]),
        static_cast<btScalar>(m.m[2][1]), static_cast<btScalar>(m.m[0][2]), static_cast<btScalar>(m.m[1][2]),
        static_cast<btScalar>(m.m[2][2]));
    return btTransform(basis, toBullet(m.getPosition()));
}

inline Matrix4 toMatrix4(const btTransform& transform)
{
    const btMatrix3x3& b = transform.getBasis();
    const btVector3& o = transform.getOrigin();
    return Matrix4(b[0][0], b[1][0], b[2][0], 0, b[0][1], b[1][1], b[2][1], 0, b[0][2], b[1][2], b[2][2], 0, o.x(),
        o.y(), o.z(), 1);
}

inline btQuaternion toBullet(const Quaternion& q)
{
    return btQuaternion(
        static_cast<btScalar>(q.x), static_cast<btScalar>(q.y), static_cast<btScalar>(q.z), static_cast<btScalar>(q.w));
}

// Collision filter groups are 16-bit values; wider ones keep their low 16 bits.
inline int toCollisionGroup(int group)
{
    return static_cast<int16_t>(group);
}

} // namespace Korvid
