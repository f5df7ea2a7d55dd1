/*
 * Creates, combines and applies rotations stored as quaternions. An axis and angle enter through
 * fromAxisAngle, products chain them, and the result leaves as a matrix, as an axis and angle, or
 * through a rotated vector. Matrix::rotated relies on the first and third of these steps.
 */
#include "framework/math/Quaternion.h"

#include <cmath>
#include <limits>

#include "framework/math/Matrix.h"

namespace {

float length(Quaternion q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

}  // namespace

Quaternion Quaternion::fromAxisAngle(Vector3f axis, float radians) {
    // The axis is passed by value, so normalising it leaves the caller's vector alone.
    if (!axis.normalize()) {
        float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, 1.0f};
    }
    // Half the angle is used because the product applies the quaternion on both sides of a vector.
    // A quarter turn about z gives z = w = 0.7071.
    float sine = std::sin(radians * 0.5f);
    return {axis.x * sine, axis.y * sine, axis.z * sine, std::cos(radians * 0.5f)};
}

void Quaternion::toAxisAngle(Vector3f* outAxis, float* outRadians) const {
    float size = length(*this);
    // Rounding can push the normalised w a hair past ±1; the angle and sine are taken from the
    // clamped value so that a (near) identity gives angle 0 rather than NaN.
    float cosine = std::fmax(-1.0f, std::fmin(1.0f, w / size));
    float sine = std::sqrt(1.0f - cosine * cosine);
    // Near angle 0 or a full turn the sine is too small to divide by. With 1 in its place the
    // identity yields the axis (0, 0, 0), which is not of unit length.
    if (std::fabs(sine) < 0.0005f) {
        sine = 1.0f;
    }
    if (outAxis != nullptr) {
        *outAxis = {x / size / sine, y / size / sine, z / size / sine};
    }
    if (outRadians != nullptr) {
        *outRadians = 2.0f * std::acos(cosine);
    }
}

// Expects unit length, because the terms are not divided by the squared length. For z = w =
// 0.7071, m[1] becomes 1 and m[0] becomes 0, a quarter turn.
Matrix Quaternion::toMatrix() const {
    Matrix result;
    result.m[0] = 1.0f - 2.0f * (y * y + z * z);
    result.m[1] = 2.0f * (x * y + w * z);
    result.m[2] = 2.0f * (x * z - w * y);
    result.m[4] = 2.0f * (x * y - w * z);
    result.m[5] = 1.0f - 2.0f * (x * x + z * z);
    result.m[6] = 2.0f * (y * z + w * x);
    result.m[8] = 2.0f * (x * z + w * y);
    result.m[9] = 2.0f * (y * z - w * x);
    result.m[10] = 1.0f - 2.0f * (x * x + y * y);
    return result;
}

Quaternion Quaternion::normalized() const {
    float size = length(*this);
    return {x / size, y / size, z / size, w / size};
}

Quaternion Quaternion::multiplied(Quaternion r) const {
    return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y - x * r.z + y * r.w + z * r.x,
            w * r.z + x * r.y - y * r.x + z * r.w, w * r.w - x * r.x - y * r.y - z * r.z};
}

Quaternion Quaternion::rotated(Vector3f axis, float radians) const {
    // The new rotation is the right-hand factor, so it acts on a vector before the existing one.
    return multiplied(fromAxisAngle(axis, radians));
}

Quaternion Quaternion::inverted() const {
    float squared = x * x + y * y + z * z + w * w;
    return {-x / squared, -y / squared, -z / squared, w / squared};
}

Quaternion Quaternion::slerp(Quaternion left, Quaternion right, float t) {
    float d = left.x * right.x + left.y * right.y + left.z * right.z + left.w * right.w;
    float a = 1.0f - t;
    float b = t;
    if (1.0f - std::fabs(d) > 0.01f) {
        // Weights follow the arc between two unit quaternions: a dot product of 0.5 gives 60
        // degrees, and t = 0.5 gives both weights 0.577.
        float theta = std::acos(std::fabs(d));
        float sine = std::sin(theta);
        a = std::sin((1.0f - t) * theta) / sine;
        b = std::sin(t * theta) / sine;
        // q and -q are the same rotation, so negating the left weight takes the shorter arc.
        if (d < 0.0f) {
            a = -a;
        }
    }
    Quaternion blend = {a * left.x + b * right.x, a * left.y + b * right.y,
                        a * left.z + b * right.z, a * left.w + b * right.w};
    return blend.normalized();
}

Vector3f Quaternion::multiplyVector3f(Vector3f v) const {
    Quaternion rotatedVector = multiplied({v.x, v.y, v.z, 0.0f}).multiplied(inverted());
    return {rotatedVector.x, rotatedVector.y, rotatedVector.z};
}

Vector4f Quaternion::multiplyVector4f(Vector4f v) const {
    Vector3f rotatedVector = multiplyVector3f({v.x, v.y, v.z});
    return {rotatedVector.x, rotatedVector.y, rotatedVector.z, v.w};
}
