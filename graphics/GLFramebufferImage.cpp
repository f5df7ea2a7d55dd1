/*
 * Makes an off-screen colour texture with a framebuffer object around it. create turns away
 * impossible sizes before it allocates anything, and hands the picture out only if the driver
 * reports the pair complete. The object owns both OpenGL names and deletes them when it dies, so a
 * context must be current then.
 */
#include "graphics/GLFramebufferImage.h"

std::unique_ptr<GLFramebufferImage> GLFramebufferImage::create(GLsizei width, GLsizei height,
                                                               GLenum layout) {
    // GLEW leaves the function pointer null where framebuffer objects are not available.
    if (width <= 0 || height <= 0 || glGenFramebuffers == nullptr) {
        return nullptr;
    }
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    if (width > maximum || height > maximum) {
        return nullptr;
    }
    std::unique_ptr<GLFramebufferImage> image(new GLFramebufferImage());
    image->width = width;
    image->height = height;
    image->layout = layout;

    // Both bindings are saved and put back, so a caller in the middle of drawing keeps its own
    // texture and target.
    GLint previousTexture = 0;
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGenTextures(1, &image->texture);
    glBindTexture(GL_TEXTURE_2D, image->texture);
    // Only level 0 exists, and the default minifying filter needs mipmaps, without which the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The unsized internal format lets the implementation keep the pixels in the layout they
    // are handed over in; a sized GL_RGBA8 may be stored red first whatever the layout.
    glTexImage2D(GL_TEXTURE_2D, 0, layout == GL_BGRA ? GL_RGBA : GL_RGBA8, width, height, 0, layout,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

    glGenFramebuffers(1, &image->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, image->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image->texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    // Returning here destroys image, and its destructor frees the texture and framebuffer already
    // made.
    if (!complete) {
        return nullptr;
    }
    return image;
}

GLFramebufferImage::~GLFramebufferImage() {
    if (framebuffer != 0) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (texture != 0) {
        glDeleteTextures(1, &texture);
    }
}
