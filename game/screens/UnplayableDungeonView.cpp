/*
 * Draws a full-window message of four centred lines explaining why a dungeon cannot be played. The
 * shorter draw supplies the usual title and passes on to the longer one, which sets the window's
 * text coordinates and then fits each line to the width.
 */
#include "game/screens/UnplayableDungeonView.h"

#include <GL/glew.h>

#include <string>

#include "graphics/GLBitmapFont.h"
#include "shell/Shell.h"

void UnplayableDungeonView::draw(const GLBitmapFont* font, const DungeonProblem& problem,
                                 bool loaded) {
    draw(font, "This dungeon cannot be played", problem, loaded);
}

void UnplayableDungeonView::beginWindowText() {
    const float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-aspect, aspect, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void UnplayableDungeonView::drawFittedLine(const GLBitmapFont* font, const std::string& text,
                                           float size, float y) {
    const float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    const float available = 2.0f * aspect * 0.95f;
    // The width at size 1, which grows in step with the size. In an 800 by 600 window 2.53 is
    // available: a text measuring 50 would be 3.125 wide at 0.0625, so it is drawn at about 0.051.
    const float measured = font->measureString(text);
    if (measured * size > available && measured > 0.0f) {
        size = available / measured;
    }
    font->drawString_legacy(text, size, -measured * size / 2.0f, y);
}

void UnplayableDungeonView::draw(const GLBitmapFont* font, const std::string& title,
                                 const DungeonProblem& problem, bool loaded) {
    glClear(GL_COLOR_BUFFER_BIT);
    beginWindowText();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Checked here because drawFittedLine uses the font unchecked; without one the window stays
    // cleared and blank.
    if (font == nullptr) {
        return;
    }
    // The file at fault, then the field and the reason; a long line is drawn smaller to fit.
    std::string file = problem.file;
    std::string reason =
        problem.field.empty() ? problem.reason : problem.field + ": " + problem.reason;
    // An empty reason means no error was reported, so there is no file to name: that line becomes
    // empty and `loaded` picks the explanation.
    if (problem.reason.empty()) {
        file = "";
        reason = loaded ? "Its start room is missing." : "Its file could not be loaded.";
    }
    const struct {
        std::string text;
        float size;
        float y;
    } lines[] = {
        {title, 0.09375f, 0.25f},
        {file, 0.0625f, 0.0625f},
        {reason, 0.0625f, -0.0625f},
        {"Press any key to return to the menu", 0.0625f, -0.3125f},
    };
    for (const auto& line : lines) {
        drawFittedLine(font, line.text, line.size, line.y);
    }
}
