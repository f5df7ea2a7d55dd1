#pragma once

#include <GL/glew.h>

#include <memory>

// A colour picture held by OpenGL that can be drawn into in place of the window and copied
// from: a texture attached to a framebuffer object. Its pixels are stored in the layout asked
// for at creation, GL_RGBA (red first) or GL_BGRA (blue first); copying between pictures of the
// same layout with glBlitFramebuffer needs no conversion, which is what makes it a plain memory
// copy on a software renderer.
class GLFramebufferImage {
  public:
    // nullptr when the implementation cannot draw into such a picture (too large, or no
    // framebuffer objects). Leaves the framebuffer binding as it was.
    static std::unique_ptr<GLFramebufferImage> create(GLsizei width, GLsizei height,
                                                      GLenum layout = GL_RGBA);
    GLFramebufferImage(const GLFramebufferImage&) = delete;
    GLFramebufferImage& operator=(const GLFramebufferImage&) = delete;
    ~GLFramebufferImage();

    // Makes the picture the target of drawing and the source of reading (the viewport is left
    // to the caller).
    void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }

    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLsizei width = 0;
    GLsizei height = 0;
    GLenum layout = GL_RGBA;

  private:
    GLFramebufferImage() = default;
};
