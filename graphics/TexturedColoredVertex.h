#pragma once

// A textured vertex with a colour (each component 0 to 1), all 32-bit floats, tightly packed
// (32 bytes: position at byte 0, texture coordinates at byte 8, colour at byte 16).
struct TexturedColoredVertex {
    float x;
    float y;
    float s;
    float t;
    float r;
    float g;
    float b;
    float a;
};

static_assert(sizeof(TexturedColoredVertex) == 32);
