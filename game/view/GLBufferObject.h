#pragma once

#include <GL/glew.h>

#include <cstddef>

// One OpenGL buffer object (vertexes or indexes) owned by a view: created with its contents,
// deleted with the view. Views bind it while they draw and unbind it afterwards.
// The byte offset into the bound buffer that the array-pointer functions take as a pointer.
inline const void* bufferOffset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

class GLBufferObject {
  public:
    GLBufferObject() = default;
    // A buffer of `size` bytes for `target` (GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER),
    // filled from `data` when it is not null.
    GLBufferObject(GLenum target, size_t size, const void* data, GLenum usage);
    GLBufferObject(GLBufferObject&& other) noexcept;
    GLBufferObject& operator=(GLBufferObject&& other) noexcept;
    GLBufferObject(const GLBufferObject&) = delete;
    GLBufferObject& operator=(const GLBufferObject&) = delete;
    ~GLBufferObject();

    GLuint name() const { return name_; }
    void bind() const { glBindBuffer(target_, name_); }
    void unbind() const { glBindBuffer(target_, 0); }
    // Replaces `size` bytes from byte `offset`; the buffer must be bound.
    void update(size_t offset, size_t size, const void* data) const;
    // Gives the bound buffer fresh storage of `size` bytes filled from `data`, for contents
    // rebuilt every frame.
    void respecify(size_t size, const void* data, GLenum usage) const;

  private:
    GLenum target_ = GL_ARRAY_BUFFER;
    GLuint name_ = 0;
};
