/*
 * Supplies the vector arithmetic that the matrix and quaternion code builds on. Lengths, distances
 * and projections reduce to the dot product form or to subtraction, and the operators forward to
 * the named methods. Methods that return a vector work on values, while normalize, scaleTo and the
 * compound assignments change the object itself.
 */
#pragma once

#include <cmath>

// A three-dimensional vector of 32-bit floats, for the matrix and quaternion operations. Same
// operations and naming rule as Vector2f, except that there is no rotation and the cross product
// is a vector.
struct Vector3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool normalize() {
        float length = magnitude();
        // Written as a negated comparison so that a NaN length is refused along with zero.
        // Quaternion::fromAxisAngle depends on the false result to detect an unusable axis.
        if (!(length > 0.0f)) {
            return false;
        }
        x /= length;
        y /= length;
        z /= length;
        return true;
    }
    Vector3f normalized() const {
        Vector3f result = *this;
        // The success flag is dropped, so a zero vector comes back unchanged.
        result.normalize();
        return result;
    }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float magnitudeSquared() const { return x * x + y * y + z * z; }
    float distance(Vector3f other) const { return subtract(other).magnitude(); }
    // Orders distances just as distance does, without the square root.
    float distanceSquared(Vector3f other) const { return subtract(other).magnitudeSquared(); }

    bool scaleTo(float length) {
        float current = magnitude();
        if (!(current > 0.0f)) {
            return false;
        }
        // Dividing first makes a unit component, then stretches it: (3, 0, 4) scaled to 10 becomes
        // (6, 0, 8). A negative length reverses the direction.
        x = x / current * length;
        y = y / current * length;
        z = z / current * length;
        return true;
    }
    Vector3f scaledTo(float length) const {
        Vector3f result = *this;
        result.scaleTo(length);
        return result;
    }

    Vector3f add(Vector3f other) const { return {x + other.x, y + other.y, z + other.z}; }
    Vector3f subtract(Vector3f other) const { return {x - other.x, y - other.y, z - other.z}; }
    Vector3f multiplyScalar(float scalar) const { return {x * scalar, y * scalar, z * scalar}; }
    Vector3f divideScalar(float scalar) const { return {x / scalar, y / scalar, z / scalar}; }

    // A t outside 0..1 extrapolates along the line through both points.
    Vector3f interpolate(Vector3f other, float t) const {
        return {x * (1.0f - t) + other.x * t, y * (1.0f - t) + other.y * t,
                z * (1.0f - t) + other.z * t};
    }

    Vector3f reflect(Vector3f normal) const {
        // Needs a unit normal. For (1, -1, 0) and normal (0, 1, 0) the dot product is -1, so twice
        // the normal is added, giving (1, 1, 0); project stops at (1, 0, 0).
        return subtract(normal.multiplyScalar(2.0f * normal.dot(*this)));
    }
    Vector3f project(Vector3f normal) const {
        return subtract(normal.multiplyScalar(normal.dot(*this)));
    }

    float dot(Vector3f other) const { return x * other.x + y * other.y + z * other.z; }
    Vector3f cross(Vector3f other) const {
        // Follows the right-hand rule: x cross y gives z. Swapping the operands negates the
        // result, and parallel vectors give zero.
        return {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
    }

    friend Vector3f operator+(Vector3f a, Vector3f b) { return a.add(b); }
    friend Vector3f operator-(Vector3f a, Vector3f b) { return a.subtract(b); }
    friend Vector3f operator-(Vector3f v) { return {-v.x, -v.y, -v.z}; }
    friend Vector3f operator*(Vector3f v, float s) { return v.multiplyScalar(s); }
    friend Vector3f operator/(Vector3f v, float s) { return v.divideScalar(s); }
    Vector3f& operator+=(Vector3f other) { return *this = add(other); }
    Vector3f& operator-=(Vector3f other) { return *this = subtract(other); }
    Vector3f& operator*=(float s) { return *this = multiplyScalar(s); }
    // Compares exactly, with no tolerance; a vector holding NaN is unequal even to itself.
    friend bool operator==(Vector3f a, Vector3f b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};
