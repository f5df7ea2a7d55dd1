#pragma once

// A four-component vector of 32-bit floats, used only to multiply by a matrix or rotate by a
// quaternion with an explicit w.
struct Vector4f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    friend bool operator==(Vector4f a, Vector4f b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};
