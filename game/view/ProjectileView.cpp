/*
 * Draws a projectile as two arrowheads of the same shape, a larger dark one under a coloured one,
 * and plays a sound when the shot is stopped by a wall. The constructor puts both shapes into
 * static buffers once, so drawing only moves and turns them to the model's current position and
 * direction. The sound comes through an event registered with the model, which the destructor
 * takes back.
 */
#include "game/view/ProjectileView.h"

#include <cmath>
#include <cstdint>

#include "audio/AudioManager.h"
#include "game/model/ProjectileModel.h"

ProjectileView::ProjectileView(ProjectileModel* projectile) : GameObjectView(projectile) {
    // The rim's four corners, then the arrowhead's, each tip, left wing, notch, right wing.
    float vertices[16];
    for (int shape = 0; shape < 2; shape++) {
        // With a radius of 0.5 the rim's tip lies at 2.4 * 0.7 = 1.68 and the arrowhead's at 1.2.
        const float r = projectile->radius * (shape == 0 ? RIM_SCALE : 1.0f);
        const float corners[8] = {0.0f, TIP * r,   -WING_X * r, WING_Y * r,
                                  0.0f, NOTCH * r, WING_X * r,  WING_Y * r};
        for (int i = 0; i < 8; i++) {
            vertices[8 * shape + i] = corners[i];
        }
    }
    // Each arrowhead is cut from tip to notch into two triangles; a cut from wing to wing would
    // fill the notch.
    const uint16_t indexes[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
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
    // The mesh points along +y, so x goes first into atan2: direction (1, 0) gives a quarter turn
    // clockwise, to the right.
    Matrix matrix =
        viewMatrix.translated(shot->position.x, shot->position.y, 0.0f)
            .rotated(0.0f, 0.0f, -1.0f, std::atan2(shot->direction.x, shot->direction.y));
    vertexBuffer.bind();
    indexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, bufferOffset(0));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    drawElementsInColor(RIM_COLOR, 8, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, bufferOffset(0));
    drawElementsInColor(shot->hurtsPlayer ? ENEMY_SHOT_COLOR : PLAYER_SHOT_COLOR, 8, GL_TRIANGLES,
                        6, GL_UNSIGNED_SHORT, bufferOffset(6 * sizeof(uint16_t)));
    glDisableClientState(GL_VERTEX_ARRAY);
    indexBuffer.unbind();
    vertexBuffer.unbind();
}
