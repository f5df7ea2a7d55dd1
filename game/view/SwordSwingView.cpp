/*
 * Turns the swing model's progress into a white triangle fan between two remembered angles. Each
 * draw either moves the band on, the old leading edge becoming the trailing one, or reuses the
 * stored pair. The twelve vertices are then rebuilt in a local array, placed at the swing's
 * position and turned to its facing.
 */
#include "game/view/SwordSwingView.h"

#include <array>
#include <cmath>
#include <numbers>

#include "game/model/CompassDirection.h"
#include "game/model/SwordSwingModel.h"

SwordSwingView::SwordSwingView(SwordSwingModel* swing) : GameObjectView(swing) {}

void SwordSwingView::draw(double interval, const Matrix& viewMatrix) {
    if (model == nullptr) {
        return;
    }
    const SwordSwingModel* swing = static_cast<const SwordSwingModel*>(model);
    // The band moves on only while the game runs, so a paused swing keeps its last band.
    float a, b;
    // The step count must be at least two past lastStep: after an update at step 4, step 5 keeps
    // the band and step 6 moves it.
    if (interval > 0.0 && swing->stepCount > lastStep + 1) {
        lastStep = swing->stepCount;
        a = swing->progress * std::numbers::pi_v<float>;
        b = currentAngle;
    } else {
        a = currentAngle;
        b = previousAngle;
    }
    currentAngle = a;
    previousAngle = b;

    const float c = swing->innerRadius;
    const float reach = swing->reach;
    const float width = reach * swing->widthScale;
    std::array<float, VERTEX_COUNT * 2> vertices;
    vertices[0] = c * std::cos(a);
    vertices[1] = c * std::sin(a);
    vertices[2] = c * std::cos(b);
    vertices[3] = c * std::sin(b);
    // Ten outer points from b to a follow the two inner corners, so the fan around vertex 0 ends
    // at the leading edge; k = 9 fills elements 22 and 23, the last two.
    for (int k = 0; k <= 9; k++) {
        float theta = b + (a - b) * static_cast<float>(k) / 9.0f;
        vertices[4 + 2 * k] = width * std::cos(theta);
        vertices[5 + 2 * k] = reach * std::sin(theta);
    }

    Matrix matrix = viewMatrix.translated(swing->position.x, swing->position.y, 0.0f)
                        .rotated(0.0f, 0.0f, -1.0f, compassDirectionAngle(swing->facing));
    static constexpr uint16_t indexes[VERTEX_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    drawElementsInColor(0xFFFFFFFF, VERTEX_COUNT, GL_TRIANGLE_FAN, VERTEX_COUNT, GL_UNSIGNED_SHORT,
                        indexes);
    glDisableClientState(GL_VERTEX_ARRAY);
}
