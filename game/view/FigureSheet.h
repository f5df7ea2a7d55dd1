#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The names that tie the figures the content generator paints to the views that draw them: the
// figure atlas "textures/figures_atlas.json" holds, for every figure and every frame, two
// pictures of one size centred on the creature, facing up (+y ahead):
//
//   "<figure>.<frame>.body"  drawn in the creature's colour (the picture is in greys)
//   "<figure>.<frame>.gear"  drawn as painted, over the body: weapons, eyes, outline
//
// Each frame's two pictures are cut to the same rectangle about the creature's centre (at
// PIXELS_PER_TILE), so the rectangle's size in texels gives its size in tiles.
//
// The players' figures are "player_<class>"; an enemy kind's figure is the kind's name in room
// files. The atlas also holds the room decorations as "decor.<name>" and a soft light, "glow".
namespace FigureSheet {

inline constexpr const char* ATLAS = "textures/figures_atlas.json";
inline constexpr const char* TEXTURE = "textures/figures.json";

enum Frame : int32_t {
    FRAME_STAND,
    FRAME_WALK_1,
    FRAME_WALK_2,
    FRAME_WALK_3,
    FRAME_WALK_4,
    // The attack, or its wind-up for the kinds that wind up.
    FRAME_ATTACK,
    FRAME_HIT,
    // Open to blows: a lowered guard, a stunned charge, a boss out of breath.
    FRAME_OPEN,
    FRAME_FALL_1,
    FRAME_FALL_2,
    FRAME_COUNT,
};
inline constexpr int32_t WALK_FRAMES = 4;

inline constexpr const char* FRAME_NAMES[FRAME_COUNT] = {
    "stand", "walk1", "walk2", "walk3", "walk4", "attack", "hit", "open", "fall1", "fall2",
};

// By PlayerClass.
inline constexpr const char* PLAYER_FIGURES[] = {
    "player_berserker", "player_ranger", "player_spy", "player_duelist", "player_speedster",
};

// The side of the square a figure is painted in, in tiles (its pictures are cut from it): a
// creature's is this wide whatever its body, and a boss's twice as wide (its figure fills it as
// a creature's fills its own).
inline constexpr float FIGURE_SPAN = 1.5f;
inline constexpr float BOSS_SPAN = 3.0f;
// Pixels of the picture per tile.
inline constexpr int PIXELS_PER_TILE = 40;

inline std::string entryName(std::string_view figure, Frame frame, bool gear) {
    std::string name(figure);
    name += '.';
    name += FRAME_NAMES[frame];
    name += gear ? ".gear" : ".body";
    return name;
}

}  // namespace FigureSheet
