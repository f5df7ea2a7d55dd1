#pragma once

// A vertex of a textured quad as the atlas and the font write it: position, then texture
// coordinates, all 32-bit floats, tightly packed (16 bytes: position at byte 0, texture
// coordinates at byte 8).
struct TexturedVertex {
    float x;
    float y;
    float s;
    float t;
};

static_assert(sizeof(TexturedVertex) == 16);
