/*
 * Starts GLEW, holds the version selector that the texture code reads, and pins driver libraries
 * in memory.
 */
#include "graphics/GLGraphics.h"

#include <GL/glew.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <string>
#include <vector>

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

void keepDriversLoaded() {
    std::vector<std::string> drivers;
    // The callback only gathers names, and its 0 keeps the walk going; dlopen waits until the walk
    // is over.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string::npos ||
                path.find("libgallium") != std::string::npos) {
                static_cast<std::vector<std::string>*>(list)->push_back(path);
            }
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers) {
        // RTLD_NOLOAD touches only a library that is already in memory, and RTLD_NODELETE marks it
        // to stay. The handle is dropped because nothing needs to close it.
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace GLGraphics
