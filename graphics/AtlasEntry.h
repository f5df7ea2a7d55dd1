#pragma once

// The texture-coordinate bounds (0 to 1) of one region of an atlas's texture. Textures are
// loaded with their rows flipped, so t = 0 is the bottom of the picture and `bottom` is
// normally below `top`. A region the atlas lacks has all four bounds 0.
struct AtlasEntry {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
};
