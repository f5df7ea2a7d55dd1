#pragma once

#include <string>

#include "tools/content/ResourceWriter.h"

// Renders the 95 printable ASCII characters of an outline font file into a glyph atlas and writes
// "font.json" with its atlas and texture. White glyphs with a thin dark outline, so text tinted by
// the current colour stays readable over the game. False when the font can't be read.
bool writeBitmapFont(ResourceWriter& writer, const std::string& fontFile);
