#pragma once

#include "tools/content/ResourceWriter.h"

// Paints the game's fixed textures (apple, cloud, door, door crystal, gems, key symbols, rainbow,
// staircase) and writes each as "textures/<name>.json" with its PNG.
void writeSpriteTextures(ResourceWriter& writer);
