/*
 * Builds and combines 4 x 4 transformations and applies them to vectors. Each transforming method
 * fills in a local matrix, mostly starting from the identity, and passes it to multiplied as the
 * right-hand factor, so the newest transformation reaches a vertex first. Determinant and inverse
 * share the cofactor helpers at the top. Results are built in separate objects, which lets the
 * in-place methods of the header assign them back to the matrix they were computed from.
 */
#include "framework/math/Matrix.h"

#include <cmath>
#include <numbers>

#include "framework/math/Quaternion.h"

namespace {

float element(const Matrix& matrix, int row, int column) {
    return matrix.m[column * 4 + row];
}

// The determinant of the 3 x 3 matrix left when `skipRow` and `skipColumn` are removed.
float minor(const Matrix& matrix, int skipRow, int skipColumn) {
    // Collects the three indices that remain on each side: skipping row 1 leaves rows 0, 2 and 3.
    // Both skip arguments must lie in 0..3, or a fourth index would be stored past the end of the
    // array.
    int rows[3];
    int columns[3];
    for (int index = 0, row = 0, column = 0; index < 4; index++) {
        if (index != skipRow) {
            rows[row++] = index;
        }
        if (index != skipColumn) {
            columns[column++] = index;
        }
    }
    auto e = [&](int row, int column) { return element(matrix, rows[row], columns[column]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
           e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// The checkerboard of cofactor signs: (0, 0) is positive, (0, 1) negative, (1, 1) positive again.
float sign(int row, int column) {
    return (row + column) % 2 == 0 ? 1.0f : -1.0f;
}

// A default matrix has ones on its diagonal. The perspective projection needs m[15] to be 0, so it
// starts from here instead.
Matrix zero() {
    Matrix result;
    for (float& value : result.m) {
        value = 0.0f;
    }
    return result;
}

}  // namespace

Matrix Matrix::fromDirectionVectors(Vector3f right, Vector3f up, Vector3f front) {
    Matrix result;
    result.m[0] = right.x;
    result.m[1] = right.y;
    result.m[2] = right.z;
    result.m[4] = up.x;
    result.m[5] = up.y;
    result.m[6] = up.z;
    result.m[8] = front.x;
    result.m[9] = front.y;
    result.m[10] = front.z;
    return result;
}

Matrix Matrix::multiplied(const Matrix& right) const {
    Matrix result;
    for (int column = 0; column < 4; column++) {
        for (int row = 0; row < 4; row++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) {
                // Row of this matrix times column of the right one; k steps through columns on the
                // left and rows on the right.
                sum += m[k * 4 + row] * right.m[column * 4 + k];
            }
            result.m[column * 4 + row] = sum;
        }
    }
    return result;
}

Matrix Matrix::translated(float x, float y, float z) const {
    Matrix translation;
    translation.m[12] = x;
    translation.m[13] = y;
    translation.m[14] = z;
    return multiplied(translation);
}

Matrix Matrix::scaled(float x, float y, float z) const {
    Matrix scaling;
    scaling.m[0] = x;
    scaling.m[5] = y;
    scaling.m[10] = z;
    return multiplied(scaling);
}

Matrix Matrix::rotated(float axisX, float axisY, float axisZ, float radians) const {
    // An axis of length zero makes fromAxisAngle return NaN components, and these spread into the
    // first three columns of the product.
    return multiplied(Quaternion::fromAxisAngle({axisX, axisY, axisZ}, radians).toMatrix());
}

Matrix Matrix::shearedX(float y, float z) const {
    Matrix shear;
    // Elements 1 and 2 lie in the first column, which x multiplies: with y = 0.5 and z = 0 the
    // point (2, 0, 0) becomes (2, 1, 0).
    shear.m[1] = y;
    shear.m[2] = z;
    return multiplied(shear);
}

Matrix Matrix::shearedY(float x, float z) const {
    Matrix shear;
    shear.m[4] = x;
    shear.m[6] = z;
    return multiplied(shear);
}

Matrix Matrix::shearedZ(float x, float y) const {
    Matrix shear;
    shear.m[8] = x;
    shear.m[9] = y;
    return multiplied(shear);
}

Matrix Matrix::perspective(float fovYDegrees, float aspect, float zNear, float zFar) const {
    // Dividing by 360 converts to radians and halves in one step: 90 degrees gives pi / 4, whose
    // cotangent is 1.
    float halfAngle = fovYDegrees * std::numbers::pi_v<float> / 360.0f;
    float sine = std::sin(halfAngle);
    float depth = zFar - zNear;
    // These three values are divisors below, so a zero in one of them returns the matrix before
    // any division.
    if (depth == 0.0f || sine == 0.0f || aspect == 0.0f) {
        return *this;
    }
    float cotangent = std::cos(halfAngle) / sine;
    Matrix projection = zero();
    projection.m[0] = cotangent / aspect;
    projection.m[5] = cotangent;
    projection.m[10] = -(zFar + zNear) / depth;
    // Copies -z into w, so the later division by w shrinks distant points. With m[10] and m[14], z
    // = -zNear ends at -1 and z = -zFar at 1.
    projection.m[11] = -1.0f;
    projection.m[14] = -2.0f * zNear * zFar / depth;
    return multiplied(projection);
}

Matrix Matrix::ortho(float left, float right, float bottom, float top, float zNear,
                     float zFar) const {
    // Opposite bounds must differ, since each difference is a divisor. For left = 0 and right =
    // 800 the scale is 0.0025 and the offset -1, so x = 800 lands on 1.
    Matrix projection;
    projection.m[0] = 2.0f / (right - left);
    projection.m[5] = 2.0f / (top - bottom);
    projection.m[10] = -2.0f / (zFar - zNear);
    projection.m[12] = -(right + left) / (right - left);
    projection.m[13] = -(top + bottom) / (top - bottom);
    projection.m[14] = -(zFar + zNear) / (zFar - zNear);
    return multiplied(projection);
}

Matrix Matrix::transposed() const {
    Matrix result;
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 4; column++) {
            result.m[column * 4 + row] = m[row * 4 + column];
        }
    }
    return result;
}

float Matrix::determinant() const {
    float sum = 0.0f;
    for (int column = 0; column < 4; column++) {
        // Expands along row 0, adding each element times its signed minor.
        sum += element(*this, 0, column) * sign(0, column) * minor(*this, 0, column);
    }
    return sum;
}

Matrix Matrix::inverted() const {
    float det = determinant();
    Matrix result;
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 4; column++) {
            // The minor is taken with row and column swapped, which transposes the cofactors into
            // the adjugate. Scaling by 2 on three axes has determinant 8 and a first minor of 4,
            // giving 0.5.
            result.m[column * 4 + row] = sign(row, column) * minor(*this, column, row) / det;
        }
    }
    return result;
}

Matrix Matrix::interpolated(const Matrix& other, float t) const {
    Matrix result;
    for (int index = 0; index < 16; index++) {
        // Blending elements does not keep a rotation rigid: halfway between the identity and a
        // half turn about z, m[0] and m[5] are both 0.
        result.m[index] = m[index] * (1.0f - t) + other.m[index] * t;
    }
    return result;
}

Vector2f Matrix::multiplyVector2f(Vector2f v) const {
    return {m[0] * v.x + m[4] * v.y + m[12], m[1] * v.x + m[5] * v.y + m[13]};
}

Vector3f Matrix::multiplyVector3f(Vector3f v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
}

Vector4f Matrix::multiplyVector4f(Vector4f v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vector3f Matrix::multiplyVector3f_rotationOnly(Vector3f v) const {
    // Leaves out m[12..14], so translation has no effect, but scale and shear held in the 3 x 3
    // part still apply.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}
