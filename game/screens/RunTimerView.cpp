/*
 * Builds and draws the run timer's lines in the top right corner. linesFor turns steps, speed and
 * the last split into text without drawing, and draw places that text by the window's shape, one
 * line below the other.
 */
#include "game/screens/RunTimerView.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

#include "game/runs/RunRecord.h"
#include "game/view/StatusBar.h"
#include "graphics/GLBitmapFont.h"
#include "shell/Shell.h"

namespace {

constexpr float TEXT_SIZE = 0.0625f;
constexpr float MARGIN = 0.03125f;

void drawRight(const GLBitmapFont& font, const std::string& text, float right, float y, float red,
               float green, float blue) {
    // The measured width is scaled by the text size, and the text starts that far left of the
    // right edge.
    const float width = font.measureString(text) * TEXT_SIZE;
    glColor4f(red, green, blue, 1.0f);
    font.drawString_legacy(text, TEXT_SIZE, right - width, y);
}

}  // namespace

RunTimerView::Lines RunTimerView::linesFor(uint32_t steps, float speed,
                                           const std::optional<RunRecorder::Split>& split) {
    Lines lines;
    lines.time = RunRecord::formatTime(steps);
    if (speed < 1.0f) {
        char note[32];
        std::snprintf(note, sizeof note, " at %d%% speed",
                      static_cast<int>(std::lround(speed * 100.0f)));
        lines.time += note;
    }
    // Shown for 479 steps after the change and gone at 480. The subtraction is unsigned, so steps
    // must not be below atStep.
    if (split && steps - split->atStep < SPLIT_SHOWN_STEPS) {
        lines.split = StatusBar::roomTitle(Atom::fromString(split->room)) + " " +
                      RunRecord::formatTime(split->steps);
        if (split->best) {
            // Widened and signed before subtracting, as unsigned values would wrap: 1200 steps
            // against 1320 gives -120, which is ahead. A tie counts as ahead too.
            const int64_t difference =
                static_cast<int64_t>(split->steps) - static_cast<int64_t>(*split->best);
            lines.difference = RunRecord::formatDifference(difference);
            lines.ahead = difference <= 0;
        }
    }
    return lines;
}

void RunTimerView::draw(uint32_t steps, float speed,
                        const std::optional<RunRecorder::Split>& split) const {
    if (font_ == nullptr) {
        return;
    }
    const Lines lines = linesFor(steps, speed, split);
    // Assumes a view one unit high each way from the centre and as wide as the aspect ratio: at
    // 1920 by 1080 the edge is 1.778 - 0.03125, about 1.747.
    const float right =
        static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight) - MARGIN;
    const float top = 1.0f - MARGIN - TEXT_SIZE;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawRight(*font_, lines.time, right, top, 1.0f, 1.0f, 1.0f);
    if (!lines.split.empty()) {
        drawRight(*font_, lines.split, right, top - TEXT_SIZE * 1.25f, 1.0f, 1.0f, 1.0f);
    }
    if (!lines.difference.empty()) {
        drawRight(*font_, lines.difference, right, top - TEXT_SIZE * 2.5f,
                  lines.ahead ? 0.25f : 1.0f, lines.ahead ? 1.0f : 0.25f, 0.25f);
    }
    // The colour is lasting OpenGL state; without this, later drawing could take on the red or
    // green.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
