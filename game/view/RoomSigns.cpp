/*
 * Finds the sign a player is close enough to read and draws the plaques of a room's signs. Each
 * plaque is layered from rim to board to writing, gathered in one batch that is drawn once at the
 * end.
 */
#include "game/view/RoomSigns.h"

#include "game/view/WorldRects.h"

const RoomSign* RoomSigns::signNear(Vector2f position) const {
    const RoomSign* nearest = nullptr;
    // Squared distances avoid a root. Starting from the limit rejects signs beyond it, and a sign
    // exactly 1.5 tiles away still counts.
    float nearestSquared = READ_DISTANCE * READ_DISTANCE;
    for (const RoomSign& sign : signs_) {
        const float dx = sign.position.x - position.x;
        const float dy = sign.position.y - position.y;
        const float squared = dx * dx + dy * dy;
        if (squared <= nearestSquared) {
            nearestSquared = squared;
            nearest = &sign;
        }
    }
    return nearest;
}

void RoomSigns::draw(const Matrix& viewMatrix) const {
    WorldRects rects;
    for (const RoomSign& sign : signs_) {
        const float x = sign.position.x;
        const float y = sign.position.y;
        rects.add(x - PLAQUE_HALF_WIDTH, y - PLAQUE_HALF_HEIGHT, x + PLAQUE_HALF_WIDTH,
                  y + PLAQUE_HALF_HEIGHT, RIM_COLOR);
        rects.add(x - PLAQUE_HALF_WIDTH + RIM, y - PLAQUE_HALF_HEIGHT + RIM,
                  x + PLAQUE_HALF_WIDTH - RIM, y + PLAQUE_HALF_HEIGHT - RIM, BOARD_COLOR);
        // Three lines of writing on the board.
        for (int line = 0; line < 3; ++line) {
            // The lines lie at 0.09, 0 and -0.09 from the centre, the last one cut short.
            const float lineY = y + 0.09f - 0.09f * static_cast<float>(line);
            const float right = x + (line == 2 ? 0.05f : 0.2f);
            rects.add(x - 0.2f, lineY - 0.015f, right, lineY + 0.015f, LINE_COLOR);
        }
    }
    rects.draw(viewMatrix);
}
