#pragma once

// A colour as four floats from 0 to 1, as written into coloured vertices.
struct Color4f {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};
