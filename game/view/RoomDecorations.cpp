/*
 * Chooses a room's furnishings from its tiles and floor look, and draws them with flickering
 * light. The constructor runs place once and builds the decorations' quads, which draw then
 * reuses, while the lights' quads are rebuilt on each call because their strength depends on the
 * time. Positions and phases come from hashes of the tile coordinates, so no random state is kept.
 * The pictures and the glow share one atlas, held from constructor to destructor.
 */
#include "game/view/RoomDecorations.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "framework/ResourceManager.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/view/FigureDrawer.h"
#include "game/view/FigureSheet.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"

namespace {

constexpr uint32_t FLAME_LIGHT = 0xFFA04A00u;
constexpr uint32_t LAVA_LIGHT = 0xFF5A1A00u;
constexpr uint32_t CANDLE_LIGHT = 0xFFD08000u;

// What a floor look puts where.
struct Furnishing {
    // The canvas names it for ("tiles/forge.json" contains "forge").
    const char* look;
    // On the walls, in turn along a wall; in the corners, in turn round the room.
    std::vector<const char*> walls;
    std::vector<const char*> corners;
    // Whether lava glows here and there on the floor by the walls.
    bool lava;
};

// The first entry also serves rooms whose canvas names none of these looks. The wall and corner
// lists must not be empty, since place takes its turn modulo their sizes.
const std::vector<Furnishing> FURNISHINGS = {
    {"keep", {"torch", "banner", "torch", "chains"}, {"crate", "bones", "crate"}, false},
    {"cavern", {"torch", "chains", "torch"}, {"bones", "crate", "bones"}, false},
    {"crypt", {"torch", "chains", "banner"}, {"bones", "candles", "bones"}, false},
    {"forge", {"torch", "chains", "torch"}, {"anvil", "brazier", "crate"}, true},
    {"sanctum", {"banner", "torch", "banner"}, {"candles", "brazier", "candles"}, false},
};

// Takes the bare name, without the "decor." prefix. The low byte added to the colour is the
// light's full strength: 0x70 is 112 of 255, about 0.44.
uint32_t lightOf(const std::string& name) {
    if (name == "torch" || name == "brazier") {
        return FLAME_LIGHT | 0x70;
    }
    if (name == "lava") {
        return LAVA_LIGHT | 0x60;
    }
    if (name == "candles") {
        return CANDLE_LIGHT | 0x48;
    }
    return 0;
}

// A number from 0 to 1 that depends only on the tile.
float tileHash(int32_t x, int32_t y, uint32_t salt) {
    // Unsigned arithmetic wraps without undefined behaviour, also for negative coordinates.
    // Different salts give one tile separate numbers for separate choices.
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 salt * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // The low 24 bits fit a float exactly, and dividing by 2^24 keeps the result below 1.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

}  // namespace

std::vector<RoomDecorations::Decoration> RoomDecorations::place(const DungeonRoomStateModel& room) {
    std::vector<Decoration> placed;
    const Furnishing* furnishing = &FURNISHINGS[0];
    // The search doesn't stop at a match, so a canvas containing two looks gets the later one in
    // the table.
    for (const Furnishing& candidate : FURNISHINGS) {
        if (room.canvas.find(candidate.look) != std::string::npos) {
            furnishing = &candidate;
        }
    }
    const auto width = static_cast<int32_t>(room.width);
    const auto height = static_cast<int32_t>(room.height);
    // Fewer tiles than the size promises would make the lookups below read past the end, so such a
    // room stays bare.
    if (width <= 0 || height <= 0 ||
        room.tiles.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return placed;
    }
    // Outside the room counts as open: exits lead there, and nothing hangs over them.
    auto wall = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return false;
        }
        return room.tiles[static_cast<size_t>(y) * static_cast<size_t>(width) +
                          static_cast<size_t>(x)]
                   .type == TILE_TYPE_WALL;
    };
    // Not simply the opposite of wall: a place outside the room is neither wall nor floor.
    auto floor = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < width && y < height && !wall(x, y);
    };
    // The turns advance only when something is placed, so a keep's walls get torch, banner, torch,
    // chains and then torch again, whatever the gaps between them.
    size_t wallTurn = 0;
    size_t cornerTurn = 0;
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            const Vector2f centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            if (wall(x, y)) {
                // A wall facing the room below it (the faces one sees), every few tiles along
                // it; one facing sideways now and then.
                const bool facesDown = floor(x, y - 1) && wall(x - 1, y) && wall(x + 1, y);
                const bool facesSide =
                    (floor(x - 1, y) || floor(x + 1, y)) && wall(x, y - 1) && wall(x, y + 1);
                // Walls facing down are furnished in columns 1, 5, 9 and so on, walls facing
                // sideways in rows 2, 7, 12. The two cases exclude each other, since the first
                // needs walls on both sides and the second a floor on one.
                if ((facesDown && (x % 4) == 1) || (facesSide && (y % 5) == 2)) {
                    const char* name = furnishing->walls[wallTurn++ % furnishing->walls.size()];
                    Vector2f at = centre;
                    if (facesDown) {
                        at.y -= 0.3f;
                    } else {
                        // The picture shifts towards the floor it faces; with floor on both sides,
                        // the left one wins.
                        at.x += floor(x - 1, y) ? -0.3f : 0.3f;
                    }
                    placed.push_back({name, at, 1.0f, 0, tileHash(x, y, 7) * 6.2831853f});
                }
                continue;
            }
            // A floor tile in a corner of walls.
            const bool left = wall(x - 1, y), right = wall(x + 1, y);
            const bool below = wall(x, y - 1), above = wall(x, y + 1);
            // Exactly one wall to the side and exactly one above or below. A passage with walls
            // left and right is no corner, nor is a dead end with three walls.
            const bool corner =
                (left || right) && (below || above) && !(left && right) && !(below && above);
            // About seven corners in ten are filled. A corner left empty gets no lava either,
            // because the test further down leaves corners out.
            if (corner && tileHash(x, y, 3) < 0.7f) {
                const char* name = furnishing->corners[cornerTurn++ % furnishing->corners.size()];
                // Moved from the tile's centre towards the two walls that form the corner.
                const Vector2f at{centre.x + (left ? -0.12f : 0.12f),
                                  centre.y + (below ? -0.12f : 0.12f)};
                placed.push_back({name, at, 0.8f, 0, tileHash(x, y, 5) * 6.2831853f});
                continue;
            }
            const bool byWall = left || right || below || above;
            if (furnishing->lava && byWall && !corner && tileHash(x, y, 11) < 0.06f) {
                placed.push_back({"lava", centre, 0.9f, 0, tileHash(x, y, 13) * 6.2831853f});
            }
        }
    }
    // Lights are handed out in the order of placement, row by row from y = 0, so in a crowded room
    // the later rows burn without a glow. The light must be looked up before the prefix is added,
    // as lightOf compares bare names.
    size_t lights = 0;
    for (Decoration& decoration : placed) {
        const uint32_t light = lightOf(decoration.name);
        if (light != 0 && lights < MAX_LIGHTS) {
            decoration.light = light;
            lights++;
        }
        decoration.name = "decor." + decoration.name;
    }
    return placed;
}

float RoomDecorations::flicker(double time, float phase) {
    // The phase shifts the time, so neighbouring flames don't pulse together. The two waves swing
    // about 1.5 and 3.8 times a second, and their sum stays between 0.82 - 0.18 = 0.64 and 1.
    const double t = time + static_cast<double>(phase);
    return static_cast<float>(0.82 + 0.11 * std::sin(t * 9.3) + 0.07 * std::sin(t * 23.9 + 1.7));
}

RoomDecorations::RoomDecorations(DungeonRoomStateModel* roomState, ResourceManager* resourceManager)
    : resourceManager_(resourceManager) {
    // Without a room or a manager the object stays empty: atlas_ remains null, which makes draw
    // and the destructor do nothing.
    if (roomState == nullptr || resourceManager_ == nullptr) {
        return;
    }
    atlas_ =
        resourceManager_->referenceResource<GLTextureAtlas>("texture_atlas", FigureSheet::ATLAS);
    if (atlas_ == nullptr) {
        return;
    }
    items_ = place(*roomState);
    for (const Decoration& decoration : items_) {
        FigureDrawer::appendEntry(itemVertices_, atlas_->lookup(decoration.name),
                                  decoration.position.x, decoration.position.y, decoration.size,
                                  0xFFFFFFFF);
    }
    glow_ = atlas_->lookup("glow");
}

RoomDecorations::~RoomDecorations() {
    // Gives back the one reference the constructor took; a null atlas means there is none.
    if (atlas_ != nullptr) {
        resourceManager_->releaseResource("texture_atlas", FigureSheet::ATLAS);
    }
}

void RoomDecorations::draw(double time, const Matrix& viewMatrix) const {
    if (atlas_ == nullptr || atlas_->texture == nullptr || items_.empty()) {
        return;
    }
    atlas_->texture->activate();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    FigureDrawer::drawVertices(itemVertices_, viewMatrix);
    // The lights add to what lies under them.
    lightVertices_.clear();
    for (const Decoration& decoration : items_) {
        if (decoration.light == 0) {
            continue;
        }
        const float strength = flicker(time, decoration.phase);
        // Flicker scales the alpha alone: a torch's 112 at strength 0.82 becomes 91, with the
        // fraction cut off.
        const auto alpha = static_cast<uint32_t>(static_cast<float>(decoration.light & 0xFF) *
                                                 std::min(1.0f, strength));
        FigureDrawer::appendEntry(lightVertices_, glow_, decoration.position.x,
                                  decoration.position.y, 2.0f * LIGHT_RADIUS,
                                  (decoration.light & 0xFFFFFF00u) | alpha);
    }
    // Additive blending lets overlapping lights brighten each other, and the floor is never
    // darkened.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    FigureDrawer::drawVertices(lightVertices_, viewMatrix);
    // The usual blend function is put back so that the additive one doesn't leak into later
    // drawing.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    atlas_->texture->deactivate();
}
