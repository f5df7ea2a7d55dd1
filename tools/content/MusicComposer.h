#pragma once

#include "tools/content/ResourceWriter.h"

// Composes and renders the dungeon music, "music/dungeon.ogg": a 64-second stereo loop in A minor
// (lead melody, bass, pad, arpeggio and drums). Notes that ring past the end continue at the
// start, so the loop joins without a click.
void writeDungeonMusic(ResourceWriter& writer);
