#pragma once

#include <string>
#include <vector>

#include "tools/content/ResourceWriter.h"

// Paints the creatures' figures (every player class and enemy kind, every frame, as a body in
// greys and its gear in colour), the room decorations and the soft light into one texture, and
// writes it with its atlas (the names are in game/view/FigureSheet.h).
void writeFigureSheet(ResourceWriter& writer);

// One figure's pictures, for the contact sheet and the tests: the body and the gear of every
// frame, each a square of the figure's size in pixels.
struct PaintedFigure {
    std::string name;
    bool boss = false;
    std::vector<RgbaCanvas> bodies;
    std::vector<RgbaCanvas> gears;
};
std::vector<PaintedFigure> paintFigures();
