#include "game/view/SwordSwingView.h"

#include <array>
#include <cmath>
#include <numbers>

#include "game/model/CompassDirection.h"
#include "game/model/SwordSwingModel.h"

SwordSwingView::SwordSwingView(SwordSwingModel* swing) : GameObjectView(swing) {
    std::array<uint16_t, VERTEX_COUNT> indexes;
    for (size_t i = 0; i < indexes.size(); i++) {
        indexes[i] = static_cast<uint16_t>(i);
    }
    vertexBuffer =
        GLBufferObject(GL_ARRAY_BUFFER, VERTEX_COUNT * 2 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    indexBuffer =
        GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, sizeof(indexes), indexes.data(), GL_STATIC_DRAW);
}

void SwordSwingView::draw(double interval, const Matrix& viewMatrix) {
    if (model == nullptr) {
        return;
    }
    const SwordSwingModel* swing = static_cast<const SwordSwingModel*>(model);
    // The band moves on only while the game runs, so a paused swing keeps its last band.
    float a, b;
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
    for (int k = 0; k <= 9; k++) {
        float theta = b + (a - b) * static_cast<float>(k) / 9.0f;
        vertices[4 + 2 * k] = width * std::cos(theta);
        vertices[5 + 2 * k] = reach * std::sin(theta);
    }

    Matrix matrix = viewMatrix.translated(swing->position.x, swing->position.y, 0.0f)
                        .rotated(0.0f, 0.0f, -1.0f, compassDirectionAngle(swing->facing));
    vertexBuffer.bind();
    vertexBuffer.update(0, sizeof(vertices), vertices.data());
    indexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, bufferOffset(0));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    setColor(0xFFFFFFFF);
    glDrawElements(GL_TRIANGLE_FAN, VERTEX_COUNT, GL_UNSIGNED_SHORT, bufferOffset(0));
    glDisableClientState(GL_VERTEX_ARRAY);
    indexBuffer.unbind();
    vertexBuffer.unbind();
}
