#pragma once

#include <string>
#include <vector>

#include "tools/content/ResourceWriter.h"

// The names of every sound the game plays.
const std::vector<std::string>& soundEffectNames();

// Synthesises every sound effect as "sounds/<name>.ogg" (mono, 44100 Hz) and writes the sound
// list "sounds.json" that names them.
void writeSoundEffects(ResourceWriter& writer);
