#pragma once

// An axis-aligned rectangle in tile units.
struct Rect4f {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
};
