#pragma once

#include "framework/math/Vector3f.h"
#include "framework/math/Vector4f.h"

struct Matrix;

// A rotation quaternion of 32-bit floats; a default-constructed one is the identity
// (0, 0, 0, 1). Same naming rule as Matrix: `rotate` changes, `rotated` returns.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    void loadIdentity() { *this = Quaternion(); }

    // (normalised axis x sin(radians / 2), cos(radians / 2)). An axis of length zero cannot be
    // normalised and gives (NaN, NaN, NaN, 1).
    static Quaternion fromAxisAngle(Vector3f axis, float radians);
    // Either output may be null.
    void toAxisAngle(Vector3f* outAxis, float* outRadians) const;
    Matrix toMatrix() const;

    void normalize() { *this = normalized(); }
    Quaternion normalized() const;
    // Hamilton product: this x other.
    void multiply(Quaternion other) { *this = multiplied(other); }
    Quaternion multiplied(Quaternion right) const;
    void rotate(Vector3f axis, float radians) { *this = rotated(axis, radians); }
    Quaternion rotated(Vector3f axis, float radians) const;
    // Conjugate over squared length.
    void invert() { *this = inverted(); }
    Quaternion inverted() const;

    // Spherical interpolation from `left` (t = 0) to `right` (t = 1), normalised.
    static Quaternion slerp(Quaternion left, Quaternion right, float t);

    // this x v x this⁻¹ with the true inverse, so a quaternion of any length rotates correctly.
    Vector3f multiplyVector3f(Vector3f v) const;
    // The same for x, y and z; w passes through.
    Vector4f multiplyVector4f(Vector4f v) const;

    friend bool operator==(Quaternion a, Quaternion b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};
