/*
 * Draws a shot as one white triangle turned along its direction, and plays a sound at its position
 * when a wall stops it. The constructor uploads the triangle once and registers the wall handler,
 * which the destructor removes if the model is still there; draw() only changes the matrix.
 */
#include "game/view/ProjectileView.h"

#include <cmath>
#include <cstdint>

#include "audio/AudioManager.h"
#include "game/model/ProjectileModel.h"

ProjectileView::ProjectileView(ProjectileModel* projectile) : GameObjectView(projectile) {
    const float r = projectile->radius;
    // An equilateral triangle on a circle of radius r, tip on +y. The factor 0.8660254 is the sine
    // of 60°.
    const float vertices[6] = {0.0f, r, -0.8660254f * r, -0.5f * r, 0.8660254f * r, -0.5f * r};
    const uint16_t indexes[3] = {0, 1, 2};
    vertexBuffer = GLBufferObject(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    indexBuffer = GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, sizeof(indexes), indexes, GL_STATIC_DRAW);
    projectile->eventDispatcher.registerForEvent(PROJECTILE_EVENT_SHOT_STOPPED_WALL,
                                                 &ProjectileView::stoppedAtWall, this);
}

ProjectileView::~ProjectileView() {
    if (model != nullptr) {
        model->eventDispatcher.unregisterForEvent(PROJECTILE_EVENT_SHOT_STOPPED_WALL,
                                                  &ProjectileView::stoppedAtWall, this);
    }
}

ProjectileModel* ProjectileView::projectile() const {
    return static_cast<ProjectileModel*>(model);
}

bool ProjectileView::stoppedAtWall(Atom, void*, void* context) {
    const ProjectileView* view = static_cast<ProjectileView*>(context);
    AudioManager::playRelative("plunk", view->projectile()->position);
    return false;
}

void ProjectileView::draw(double, const Matrix& viewMatrix) {
    if (model == nullptr) {
        return;
    }
    const ProjectileModel* shot = projectile();
    // Swapping the usual atan2 arguments measures the angle clockwise from +y, and the -z axis
    // turns the same way. Direction (1, 0) gives 90°, which swings the tip from +y to +x.
    Matrix matrix =
        viewMatrix.translated(shot->position.x, shot->position.y, 0.0f)
            .rotated(0.0f, 0.0f, -1.0f, std::atan2(shot->direction.x, shot->direction.y));
    vertexBuffer.bind();
    indexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, bufferOffset(0));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    drawElementsInColor(0xFFFFFFFF, 3, GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, bufferOffset(0));
    glDisableClientState(GL_VERTEX_ARRAY);
    indexBuffer.unbind();
    vertexBuffer.unbind();
}
