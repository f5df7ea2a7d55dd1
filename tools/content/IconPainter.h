#pragma once

#include "tools/content/ResourceWriter.h"

// The sizes, in pixels, the desktop icon is drawn at.
constexpr int ICON_SIZES[] = {16, 32, 48, 64, 128, 256};

// Draws the game's desktop icon, the player's disc with its pointer on a floor tile, at every
// size and writes each as "hicolor/<size>x<size>/apps/driftmoor.png", the layout of an icon
// theme folder.
void writeIcons(ResourceWriter& writer);
