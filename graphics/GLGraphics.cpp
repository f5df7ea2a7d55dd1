#include "graphics/GLGraphics.h"

#include <GL/glew.h>

#include <cstdio>

namespace {

int32_t openGLAPIVersion = 0;

}  // namespace

namespace GLGraphics {

void init(int32_t apiVersion) {
    GLenum result = glewInit();
    if (result != GLEW_OK) {
        std::fprintf(stderr, "Warning: glewInit() failed: %s\n",
                     reinterpret_cast<const char*>(glewGetErrorString(result)));
    }
    openGLAPIVersion = apiVersion;
}

int32_t getOpenGLAPIVersion() {
    return openGLAPIVersion;
}

}  // namespace GLGraphics
