#include "game/screens/UnplayableDungeonView.h"

#include <GL/glew.h>

#include <string>

#include "graphics/GLBitmapFont.h"
#include "shell/Shell.h"

void UnplayableDungeonView::draw(const GLBitmapFont* font, const DungeonProblem& problem,
                                 bool loaded) {
    const float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-aspect, aspect, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (font == nullptr) {
        return;
    }
    // The file at fault, then the field and the reason; a long line is drawn smaller to fit.
    std::string file = problem.file;
    std::string reason =
        problem.field.empty() ? problem.reason : problem.field + ": " + problem.reason;
    if (problem.reason.empty()) {
        file = "";
        reason = loaded ? "Its start room is missing." : "Its file could not be loaded.";
    }
    const struct {
        std::string text;
        float size;
        float y;
    } lines[] = {
        {"This dungeon cannot be played", 0.09375f, 0.25f},
        {file, 0.0625f, 0.0625f},
        {reason, 0.0625f, -0.0625f},
        {"Press any key to return to the menu", 0.0625f, -0.3125f},
    };
    for (const auto& line : lines) {
        float size = line.size;
        const float available = 2.0f * aspect * 0.95f;
        const float measured = font->measureString(line.text);
        if (measured * size > available && measured > 0.0f) {
            size = available / measured;
        }
        const float width = measured * size;
        font->drawString_legacy(line.text, size, -width / 2.0f, line.y);
    }
}
