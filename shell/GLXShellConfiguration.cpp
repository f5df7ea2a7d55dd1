/*
 * Translates the window configuration into a GLX attribute list, in which flags stand alone and
 * other attributes are followed by their value.
 */
#include "shell/GLXShellConfiguration.h"

#include <GL/glx.h>

#ifndef GLX_SAMPLE_BUFFERS_ARB
#define GLX_SAMPLE_BUFFERS_ARB 100000
#define GLX_SAMPLES_ARB 100001
#endif

void getGLXAttributes(int attributes[9], const GLXShellConfiguration& configuration) {
    int count = 0;
    attributes[count++] = GLX_RGBA;
    if (configuration.doubleBuffer) {
        attributes[count++] = GLX_DOUBLEBUFFER;
    }
    if (configuration.depthBuffer) {
        attributes[count++] = GLX_DEPTH_SIZE;
        attributes[count++] = configuration.depthBits;
    }
    if (configuration.multisample) {
        attributes[count++] = GLX_SAMPLE_BUFFERS_ARB;
        attributes[count++] = configuration.sampleBuffers;
        attributes[count++] = GLX_SAMPLES_ARB;
        attributes[count++] = configuration.samples;
    }
    // With every option on, eight entries precede this terminator, which fills the ninth and last
    // place.
    attributes[count] = None;
}
