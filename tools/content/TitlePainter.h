#pragma once

#include "tools/content/ResourceWriter.h"

// Paints the picture behind the splash menu, the moor at dusk and the dungeon's gate in it, and
// writes it as "textures/title.json" with its PNG.
void writeTitlePicture(ResourceWriter& writer);
