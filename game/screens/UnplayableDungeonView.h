#pragma once

#include <string>

#include "game/model/DungeonProblem.h"

class GLBitmapFont;

// The whole window when the dungeon cannot be played: "This dungeon cannot be played", the file
// at fault, the field and the reason (a line too long for the window drawn smaller to fit), and
// "Press any key to return to the menu".
class UnplayableDungeonView {
  public:
    // `problem`: the first error the dungeon's check found; without one (empty reason) the
    // dungeon's file could not be loaded (`loaded` false) or its start room is missing.
    static void draw(const GLBitmapFont* font, const DungeonProblem& problem, bool loaded);
    // The same with another first line (a saved game that cannot be continued).
    static void draw(const GLBitmapFont* font, const std::string& title,
                     const DungeonProblem& problem, bool loaded);

    // Window coordinates for text: -aspect to aspect across, -1 to 1 up.
    static void beginWindowText();
    // `text` centred at height `y`, `size` high or smaller to fit the window.
    static void drawFittedLine(const GLBitmapFont* font, const std::string& text, float size,
                               float y);
};
