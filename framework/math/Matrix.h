#pragma once

#include "framework/math/Vector2f.h"
#include "framework/math/Vector3f.h"
#include "framework/math/Vector4f.h"

// A 4 x 4 transformation matrix of 32-bit floats in the column-major layout that OpenGL loads
// directly (glLoadMatrixf(matrix.m)): m[0..3] is the first column, m[12..14] the translation.
// Element (row r, column c) is m[c * 4 + r]. A default-constructed matrix is the identity.
//
// Operations named with a verb (`translate`) change the matrix; their past-participle twins
// (`translated`) return the result. Applying a transformation T to a matrix M gives M x T, so
// T acts on vertices first: translate then rotate rotates a vertex, then translates it.
struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix identity() { return Matrix(); }
    // The matrix whose first three columns are the three vectors, fourth column (0, 0, 0, 1).
    static Matrix fromDirectionVectors(Vector3f right, Vector3f up, Vector3f front);

    void loadIdentity() { *this = Matrix(); }

    void multiply(const Matrix& other) { *this = multiplied(other); }
    Matrix multiplied(const Matrix& right) const;

    void translate(float x, float y, float z) { *this = translated(x, y, z); }
    Matrix translated(float x, float y, float z) const;
    void scale(float x, float y, float z) { *this = scaled(x, y, z); }
    Matrix scaled(float x, float y, float z) const;
    // Counter-clockwise about the axis (right-handed); the axis need not have unit length.
    void rotate(float axisX, float axisY, float axisZ, float radians) {
        *this = rotated(axisX, axisY, axisZ, radians);
    }
    Matrix rotated(float axisX, float axisY, float axisZ, float radians) const;

    // x feeds y and z.
    void shearX(float y, float z) { *this = shearedX(y, z); }
    Matrix shearedX(float y, float z) const;
    // y feeds x and z.
    void shearY(float x, float z) { *this = shearedY(x, z); }
    Matrix shearedY(float x, float z) const;
    // z feeds x and y.
    void shearZ(float x, float y) { *this = shearedZ(x, y); }
    Matrix shearedZ(float x, float y) const;

    // The classic perspective projection, field of view in degrees. A zero depth range, field
    // of view or aspect ratio leaves the matrix unchanged.
    void applyPerspective(float fovYDegrees, float aspect, float zNear, float zFar) {
        *this = perspective(fovYDegrees, aspect, zNear, zFar);
    }
    Matrix perspective(float fovYDegrees, float aspect, float zNear, float zFar) const;
    // The classic orthographic projection of the box onto -1..1 in every axis.
    void applyOrtho(float left, float right, float bottom, float top, float zNear, float zFar) {
        *this = ortho(left, right, bottom, top, zNear, zFar);
    }
    Matrix ortho(float left, float right, float bottom, float top, float zNear, float zFar) const;

    void transpose() { *this = transposed(); }
    Matrix transposed() const;
    float determinant() const;
    // Adjugate over determinant; a singular matrix gives non-finite elements.
    void invert() { *this = inverted(); }
    Matrix inverted() const;
    // Element by element: this x (1 - t) + other x t.
    void interpolate(const Matrix& other, float t) { *this = interpolated(other, t); }
    Matrix interpolated(const Matrix& other, float t) const;

    // The point (x, y, 0, 1) transformed, keeping x and y.
    Vector2f multiplyVector2f(Vector2f v) const;
    // The point (x, y, z, 1) transformed, keeping x, y and z (no division by w).
    Vector3f multiplyVector3f(Vector3f v) const;
    Vector4f multiplyVector4f(Vector4f v) const;
    // The direction (x, y, z) through the upper-left 3 x 3 part only.
    Vector3f multiplyVector3f_rotationOnly(Vector3f v) const;

    friend bool operator==(const Matrix& a, const Matrix& b) {
        for (int index = 0; index < 16; index++) {
            if (a.m[index] != b.m[index]) {
                return false;
            }
        }
        return true;
    }
};
