#pragma once

#include <string>

#include "tools/content/ResourceWriter.h"

// Composes and renders the score into "music/": a theme for each floor of the dungeon, two boss
// themes, the menu theme, a victory piece, a death sting and an ambient layer for each floor, as
// stereo Ogg Vorbis at one loudness. Themes are built from sections, each with its own key,
// tempo, voices and drums, and loop without a seam. Also writes "music/dungeon0.json", which
// names the track of every floor, boss room and screen (the floors' rooms are read from the room
// files in `roomsFolder`). False when the room files can't be read.
bool writeMusic(ResourceWriter& writer, const std::string& roomsFolder);
