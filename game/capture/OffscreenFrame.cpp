/*
 * Allocates the two GL framebuffers behind an off-screen frame and swaps the window's global size
 * for the frame's while the object lives. The constructor saves the old size and sets up both
 * targets, bind() directs drawing into the multisampled one, and read() resolves that into the
 * plain one and copies the pixels out. The destructor undoes the constructor's changes. Two frames
 * may overlap if they are destroyed in reverse order, since the later one has saved the earlier
 * one's size.
 */
#include "game/capture/OffscreenFrame.h"

#include <GL/glew.h>

#include <cstdio>

#include "graphics/BitmapImage.h"
#include "shell/Shell.h"

namespace {

// Counted rather than flagged, so that active() stays true when one of two overlapping frames is
// destroyed. It is a plain int without a lock.
int activeFrames = 0;

// A framebuffer with one renderbuffer of `samples` samples (0: a plain one) as its colour.
void createFramebuffer(int32_t width, int32_t height, GLsizei samples, GLuint* framebuffer,
                       GLuint* renderbuffer, const char* incompleteMessage) {
    glGenFramebuffers(1, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glGenRenderbuffers(1, renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, *renderbuffer);
    if (samples > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB, width, height);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *renderbuffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The message serves as the format string, so it needs one conversion that fits `status`,
        // as the %X of both callers does.
        std::fprintf(stderr, incompleteMessage, status);
    }
}

}  // namespace

std::unique_ptr<OffscreenFrame> OffscreenFrame::create(int32_t width, int32_t height) {
    return std::make_unique<OffscreenFrame>(width, height);
}

OffscreenFrame::OffscreenFrame(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      savedWindowWidth_(g_windowWidth),
      savedWindowHeight_(g_windowHeight) {
    activeFrames++;
    // The initialiser list has already copied the old values into savedWindowWidth_ and
    // savedWindowHeight_; overwriting the globals before that would lose the window's size.
    g_windowWidth = width;
    g_windowHeight = height;
    createFramebuffer(width, height, 4, &multisampleFramebuffer_, &multisampleRenderbuffer_,
                      "Multisample framebuffer incomplete: 0x%X\n");
    // Made second, so this plain framebuffer is the one still bound when the constructor ends:
    // bind() has to come before the first drawing.
    createFramebuffer(width, height, 0, &framebuffer_, &renderbuffer_,
                      "Framebuffer incomplete: 0x%X\n");
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glViewport(0, 0, width, height);
}

OffscreenFrame::~OffscreenFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &multisampleFramebuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &multisampleRenderbuffer_);
    glDeleteRenderbuffers(1, &renderbuffer_);
    g_windowWidth = savedWindowWidth_;
    g_windowHeight = savedWindowHeight_;
    // Uses the globals just restored, so it has to follow them.
    glViewport(0, 0, g_windowWidth, g_windowHeight);
    activeFrames--;
}

void OffscreenFrame::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, multisampleFramebuffer_);
}

void OffscreenFrame::read(BitmapImage* image) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampleFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    // Copying from a multisampled framebuffer to a plain one averages the samples of a pixel. GL
    // requires both rectangles to have the same size for that.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // glReadPixels fails on a multisampled framebuffer, so reading moves to the resolved copy.
    // That one stays bound afterwards, and more drawing into the frame needs bind() again.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // With GL's default alignment of 4, rows are padded: at a width of 1366 a row of 4098 bytes
    // would take 4100 and the picture would run past a tightly packed buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
}

bool OffscreenFrame::active() {
    return activeFrames > 0;
}
