#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

// Writes the six indexes of one quad, firstVertex + 0, 1, 2, 2, 3, 0 (two counter-clockwise
// triangles), into slots 6 x quad to 6 x quad + 5 of `outIndexes`, each as wide as `indexType`
// says: GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT or GL_UNSIGNED_INT. Any other type writes nothing.
// Values are cut to the index width.
inline void writeQuadIndexes(GLenum indexType, uint32_t firstVertex, void* outIndexes,
                             size_t quad) {
    static constexpr uint32_t corners[6] = {0, 1, 2, 2, 3, 0};
    for (size_t slot = 0; slot < 6; slot++) {
        uint32_t value = firstVertex + corners[slot];
        size_t index = quad * 6 + slot;
        switch (indexType) {
            case GL_UNSIGNED_BYTE:
                static_cast<uint8_t*>(outIndexes)[index] = static_cast<uint8_t>(value);
                break;
            case GL_UNSIGNED_SHORT:
                static_cast<uint16_t*>(outIndexes)[index] = static_cast<uint16_t>(value);
                break;
            case GL_UNSIGNED_INT:
                static_cast<uint32_t*>(outIndexes)[index] = value;
                break;
            default:
                return;
        }
    }
}
