/*
 * Ties one buffer name to one object: made and filled on construction, handed on by moving,
 * deleted on destruction, with name 0 marking an object that owns nothing.
 */
#include "game/view/GLBufferObject.h"

#include <utility>

GLBufferObject::GLBufferObject(GLenum target, size_t size, const void* data, GLenum usage)
    : target_(target) {
    glGenBuffers(1, &name_);
    glBindBuffer(target_, name_);
    glBufferData(target_, static_cast<GLsizeiptr>(size), data, usage);
    glBindBuffer(target_, 0);
}

GLBufferObject::GLBufferObject(GLBufferObject&& other) noexcept
    : target_(other.target_), name_(std::exchange(other.name_, 0)) {}

GLBufferObject& GLBufferObject::operator=(GLBufferObject&& other) noexcept {
    // Without this check, self-assignment would delete the buffer and keep its dead name.
    if (this != &other) {
        if (name_ != 0) {
            glDeleteBuffers(1, &name_);
        }
        target_ = other.target_;
        name_ = std::exchange(other.name_, 0);
    }
    return *this;
}

GLBufferObject::~GLBufferObject() {
    if (name_ != 0) {
        glDeleteBuffers(1, &name_);
    }
}

void GLBufferObject::update(size_t offset, size_t size, const void* data) const {
    // The range must lie within the existing storage; respecify is the one that can change the
    // size.
    glBufferSubData(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

void GLBufferObject::respecify(size_t size, const void* data, GLenum usage) const {
    glBufferData(target_, static_cast<GLsizeiptr>(size), data, usage);
}
