#pragma once

#include "framework/math/Vector2f.h"

// An axis-aligned rectangle in tile units.
struct Rect4f {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;

    // The rectangle of the given size centred on `centre`.
    static Rect4f centredOn(Vector2f centre, float width, float height) {
        return {centre.x - width / 2.0f, centre.x + width / 2.0f, centre.y - height / 2.0f,
                centre.y + height / 2.0f};
    }
};
