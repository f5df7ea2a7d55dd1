#pragma once

#include <cmath>

#include "framework/PortableMath.h"

// A two-dimensional vector of 32-bit floats: the coordinate type of the whole simulation
// (positions, velocities, normals and directions, in tile units). Every operation is plain
// single-precision arithmetic and allocates nothing.
//
// Operations named with a present-tense verb (`normalize`, `scaleTo`) change the vector and
// report success; their past-participle twins (`normalized`, `scaledTo`) return the result.
struct Vector2f {
    float x = 0.0f;
    float y = 0.0f;

    // Divides by the length when it is greater than zero (a zero vector, or one whose length is
    // not a number, stays as it is and the result is false).
    bool normalize() {
        float length = magnitude();
        if (!(length > 0.0f)) {
            return false;
        }
        x /= length;
        y /= length;
        return true;
    }
    Vector2f normalized() const {
        Vector2f result = *this;
        result.normalize();
        return result;
    }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    float magnitudeSquared() const { return x * x + y * y; }
    float distance(Vector2f other) const { return subtract(other).magnitude(); }
    float distanceSquared(Vector2f other) const { return subtract(other).magnitudeSquared(); }

    // Gives the vector the length `length` when its current length is greater than zero.
    bool scaleTo(float length) {
        float current = magnitude();
        if (!(current > 0.0f)) {
            return false;
        }
        x = x / current * length;
        y = y / current * length;
        return true;
    }
    Vector2f scaledTo(float length) const {
        Vector2f result = *this;
        result.scaleTo(length);
        return result;
    }

    Vector2f add(Vector2f other) const { return {x + other.x, y + other.y}; }
    Vector2f subtract(Vector2f other) const { return {x - other.x, y - other.y}; }
    Vector2f multiplyScalar(float scalar) const { return {x * scalar, y * scalar}; }
    Vector2f divideScalar(float scalar) const { return {x / scalar, y / scalar}; }

    // this × (1 − t) + other × t; t is not clamped.
    Vector2f interpolate(Vector2f other, float t) const {
        return {x * (1.0f - t) + other.x * t, y * (1.0f - t) + other.y * t};
    }

    // Mirrors the vector on the line perpendicular to the unit vector `normal`.
    Vector2f reflect(Vector2f normal) const {
        return subtract(normal.multiplyScalar(2.0f * normal.dot(*this)));
    }
    // Removes the component along the unit vector `normal`.
    Vector2f project(Vector2f normal) const {
        return subtract(normal.multiplyScalar(normal.dot(*this)));
    }

    float dot(Vector2f other) const { return x * other.x + y * other.y; }
    // The z component of the three-dimensional cross product: positive when `other` lies
    // counter-clockwise of this vector.
    float cross(Vector2f other) const { return x * other.y - y * other.x; }

    // Rotated counter-clockwise by `radians` (x to the right, y up). The simulation rotates with
    // it, so it takes its sine and cosine from PortableMath.
    Vector2f rotate(float radians) const {
        float c = PortableMath::cos(radians);
        float s = PortableMath::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }

    friend Vector2f operator+(Vector2f a, Vector2f b) { return a.add(b); }
    friend Vector2f operator-(Vector2f a, Vector2f b) { return a.subtract(b); }
    friend Vector2f operator-(Vector2f v) { return {-v.x, -v.y}; }
    friend Vector2f operator*(Vector2f v, float s) { return v.multiplyScalar(s); }
    friend Vector2f operator/(Vector2f v, float s) { return v.divideScalar(s); }
    Vector2f& operator+=(Vector2f other) { return *this = add(other); }
    Vector2f& operator-=(Vector2f other) { return *this = subtract(other); }
    Vector2f& operator*=(float s) { return *this = multiplyScalar(s); }
    friend bool operator==(Vector2f a, Vector2f b) { return a.x == b.x && a.y == b.y; }
};
