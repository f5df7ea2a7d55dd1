/*
 * Checks matrix and quaternion arithmetic against results that can be worked out by hand, and the
 * two representations against each other. The tests build transformations in place or by chained
 * calls that return a new matrix, starting from a default matrix that acts as the identity, and
 * then apply them to points. Elements are stored column by column, and a point is multiplied as a
 * column vector. Results that pass through rounding are compared with a tolerance, while
 * operations that must leave their input untouched are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/math/Matrix.h"
#include "framework/math/Quaternion.h"

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// The tolerance is absolute, because a float π/2 is not exact: a rotation by it leaves tiny
// residues where the exact result is 0, and a relative comparison would reject those.
void expectNear(Vector3f actual, Vector3f expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void expectNear(const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f) {
    for (int index = 0; index < 16; index++) {
        EXPECT_NEAR(actual.m[index], expected.m[index], tolerance) << "element " << index;
    }
}

TEST(Matrix, TranslationFillsTheFourthColumn) {
    Matrix matrix;
    matrix.translate(3, 4, 5);
    Matrix expected;
    // Column 3 starts at index 3 × 4 = 12, so x, y and z of the translation sit at 12, 13 and 14,
    // and the 1 at index 15 stays.
    expected.m[12] = 3;
    expected.m[13] = 4;
    expected.m[14] = 5;
    EXPECT_EQ(matrix, expected);
    EXPECT_EQ(Matrix().translated(3, 4, 5), expected);
}

TEST(Matrix, LaterTransformationsActFirst) {
    Matrix matrix;
    matrix.translate(10, 0, 0);
    matrix.rotate(0, 0, 1, pi / 2);
    // The rotation, added last, acts first: (1, 0, 0) turns to (0, 1, 0), and the translation then
    // gives (10, 1, 0). In the other order the result would be (0, 11, 0).
    expectNear(matrix.multiplyVector3f({1, 0, 0}), {10, 1, 0});
    Vector2f flat = matrix.multiplyVector2f({1, 0});
    EXPECT_NEAR(flat.x, 10, 1e-5f);
    EXPECT_NEAR(flat.y, 1, 1e-5f);
    // The translation is left out here, which suits directions: the same input gives (0, 1, 0)
    // instead of (10, 1, 0).
    expectNear(matrix.multiplyVector3f_rotationOnly({1, 0, 0}), {0, 1, 0});

    // The origin moves to (1, 1, 1) first and is then scaled to (2, 3, 4); scaling first would
    // leave it at (1, 1, 1).
    Matrix scaled = Matrix().scaled(2, 3, 4).translated(1, 1, 1);
    expectNear(scaled.multiplyVector3f({0, 0, 0}), {2, 3, 4});
}

TEST(Matrix, ShearsFeedOneAxisIntoTheOthers) {
    struct Case {
        Matrix matrix;
        Vector3f input;
        Vector3f expected;
    };
    // The letter names the axis that is fed into the other two, with the factors in axis order:
    // shearedY(2, 3) adds 2y to x and 3y to z. In the last case x is 0, so the shear has nothing
    // to add and the point stays put.
    const Case cases[] = {
        {Matrix().shearedX(2, 3), {1, 0, 0}, {1, 2, 3}},
        {Matrix().shearedY(2, 3), {0, 1, 0}, {2, 1, 3}},
        {Matrix().shearedZ(2, 3), {0, 0, 1}, {2, 3, 1}},
        {Matrix().shearedX(2, 3), {0, 1, 1}, {0, 1, 1}},
    };
    for (const Case& test : cases) {
        expectNear(test.matrix.multiplyVector3f(test.input), test.expected);
    }
}

TEST(Matrix, OrthographicProjectionMapsTheBoxCorners) {
    Matrix matrix;
    // x maps as 2 × x / 800 - 1 and y as 2 × y / 600 - 1, so 0 gives -1 and the far edge gives 1.
    matrix.applyOrtho(0, 800, 0, 600, -1, 1);
    Vector2f lowerLeft = matrix.multiplyVector2f({0, 0});
    Vector2f upperRight = matrix.multiplyVector2f({800, 600});
    EXPECT_FLOAT_EQ(lowerLeft.x, -1);
    EXPECT_FLOAT_EQ(lowerLeft.y, -1);
    EXPECT_FLOAT_EQ(upperRight.x, 1);
    EXPECT_FLOAT_EQ(upperRight.y, 1);
}

TEST(Matrix, PerspectiveProjectsTheDepthRangeAndSkipsDegenerateCases) {
    Matrix matrix;
    // With a 90 degree vertical angle the half height at distance 1 is tan 45° = 1, and the aspect
    // of 2 makes the half width 2. So (2, 1, -1) is the upper right corner of the near plane. The
    // view looks along -z, and depths 1 to 3 land on -1 to 1 after the division by w.
    matrix.applyPerspective(90, 2, 1, 3);
    Vector4f nearPoint = matrix.multiplyVector4f({2, 1, -1, 1});
    Vector4f farPoint = matrix.multiplyVector4f({0, 0, -3, 1});
    EXPECT_FLOAT_EQ(nearPoint.x / nearPoint.w, 1);
    EXPECT_FLOAT_EQ(nearPoint.y / nearPoint.w, 1);
    EXPECT_FLOAT_EQ(nearPoint.z / nearPoint.w, -1);
    EXPECT_FLOAT_EQ(farPoint.z / farPoint.w, 1);

    // Starting from something other than the identity shows that a degenerate projection returns
    // the matrix it was called on, not a fresh identity.
    Matrix start = Matrix().translated(1, 2, 3);
    EXPECT_EQ(start.perspective(60, 1.5f, 2, 2), start);  // no depth range
    EXPECT_EQ(start.perspective(0, 1.5f, 1, 2), start);   // no field of view
    EXPECT_EQ(start.perspective(60, 0, 1, 2), start);     // no aspect
}

TEST(Matrix, InverseDeterminantTransposeAndInterpolation) {
    Matrix matrix = Matrix().translated(1, -2, 3).rotated(1, 1, 0, 0.7f).scaled(2, 3, 4);
    expectNear(matrix.multiplied(matrix.inverted()), Matrix());
    // Translation and rotation have determinant 1, so only the scale counts: 2 × 3 × 4 = 24.
    EXPECT_NEAR(matrix.determinant(), 24, 1e-4f);
    EXPECT_FLOAT_EQ(Matrix().scaled(2, 3, 4).determinant(), 24);

    // A zero scale on y makes the determinant 0. The inverse does not report this, so callers have
    // to expect elements that are not finite.
    Matrix singular = Matrix().scaled(1, 0, 1);
    EXPECT_FALSE(std::isfinite(singular.inverted().m[0]));

    Matrix transposed = matrix.transposed();
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 4; column++) {
            EXPECT_EQ(transposed.m[column * 4 + row], matrix.m[row * 4 + column]);
        }
    }

    // Elements are blended one by one: 1 + (3 - 1) × 0.5 = 2 on the diagonal, while the corner
    // element is 1 in both matrices and stays 1.
    Matrix halfway = Matrix().interpolated(Matrix().scaled(3, 3, 3), 0.5f);
    EXPECT_FLOAT_EQ(halfway.m[0], 2);
    EXPECT_FLOAT_EQ(halfway.m[15], 1);

    // The vectors become the columns, the images of the x, y and z axes; x going to y and y going
    // to -x is a quarter turn about z.
    Matrix axes = Matrix::fromDirectionVectors({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    expectNear(axes, Matrix().rotated(0, 0, 1, pi / 2));
}

TEST(Quaternion, AxisAngleConversionsRoundTrip) {
    // The axis has length 2 on purpose: it is normalized first, so z is sin(π/4) and not twice
    // that.
    Quaternion quarter = Quaternion::fromAxisAngle({0, 0, 2}, pi / 2);
    EXPECT_NEAR(quarter.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(quarter.w, std::sqrt(0.5f), 1e-6f);
    Vector3f axis;
    float radians = 0;
    quarter.toAxisAngle(&axis, &radians);
    expectNear(axis, {0, 0, 1});
    EXPECT_NEAR(radians, pi / 2, 1e-5f);
    // The axis output is optional; this call must simply not crash.
    quarter.toAxisAngle(nullptr, &radians);

    // The identity has no axis to speak of, but a finite angle of 0.
    Quaternion().toAxisAngle(&axis, &radians);
    EXPECT_EQ(radians, 0);
    EXPECT_TRUE(std::isfinite(axis.x));

    // An axis of length 0 has no direction to normalize, so x, y and z turn into NaN while w is 1,
    // whatever the angle.
    Quaternion degenerate = Quaternion::fromAxisAngle({0, 0, 0}, 1);
    EXPECT_TRUE(std::isnan(degenerate.x) && std::isnan(degenerate.y) && std::isnan(degenerate.z));
    EXPECT_EQ(degenerate.w, 1);
}

TEST(Quaternion, RotatesVectorsLikeItsMatrix) {
    Quaternion rotation = Quaternion::fromAxisAngle({1, 2, 3}, 0.9f);
    Vector3f point = {0.5f, -1, 2};
    Vector3f expected = rotation.toMatrix().multiplyVector3f(point);
    expectNear(rotation.multiplyVector3f(point), expected);

    // A quaternion of any length rotates the same way.
    Quaternion longer = {rotation.x * 3, rotation.y * 3, rotation.z * 3, rotation.w * 3};
    expectNear(longer.multiplyVector3f(point), expected);
    Vector4f withW = longer.multiplyVector4f({point.x, point.y, point.z, 7});
    expectNear({withW.x, withW.y, withW.z}, expected);
    // w is carried through unchanged, neither rotated nor divided out.
    EXPECT_EQ(withW.w, 7);

    // Composition: two quarter turns about z make a half turn; the inverse undoes it.
    Quaternion half = Quaternion::fromAxisAngle({0, 0, 1}, pi / 2).rotated({0, 0, 1}, pi / 2);
    expectNear(half.multiplyVector3f({1, 0, 0}), {-1, 0, 0});
    Quaternion undone = half.multiplied(half.inverted());
    EXPECT_NEAR(undone.w, 1, 1e-6f);
    // The length of (0, 0, 3, 4) is 5, so w becomes 4 / 5.
    EXPECT_NEAR(Quaternion({0, 0, 3, 4}).normalized().w, 0.8f, 1e-6f);

    // The matrix normalizes its axis too: (1, 2, 3) gives the same rotation as the quaternion
    // built from it.
    expectNear(Matrix().rotated(1, 2, 3, 0.9f).multiplyVector3f(point), expected);
}

TEST(Quaternion, SlerpTakesTheShorterArcAndFallsBackToLinear) {
    Quaternion identity;
    Quaternion quarter = Quaternion::fromAxisAngle({0, 0, 1}, pi / 2);
    Quaternion eighth = Quaternion::fromAxisAngle({0, 0, 1}, pi / 4);
    Quaternion halfway = Quaternion::slerp(identity, quarter, 0.5f);
    EXPECT_NEAR(halfway.z, eighth.z, 1e-6f);
    EXPECT_NEAR(halfway.w, eighth.w, 1e-6f);

    // The same rotation with the opposite sign: still the short way round.
    Quaternion negated = {-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    // Without turning the sign round, the blend would run along the 135° arc and end near |w| =
    // 0.383, |z| = 0.924, the reverse of the expected values. The absolute values allow either
    // sign of the result, since q and -q are the same rotation.
    Quaternion viaNegated = Quaternion::slerp(identity, negated, 0.5f);
    EXPECT_NEAR(std::fabs(viaNegated.z), eighth.z, 1e-6f);
    EXPECT_NEAR(std::fabs(viaNegated.w), eighth.w, 1e-6f);

    // Dot product -1: plain weights 1 - t and t, normalised: (0.5 q) / |0.5 q| = q.
    Quaternion opposite = {0, 0, 0, -1};
    Quaternion linear = Quaternion::slerp(identity, opposite, 0.25f);
    EXPECT_FLOAT_EQ(linear.w, 1);
    EXPECT_FLOAT_EQ(linear.z, 0);
}

}  // namespace
