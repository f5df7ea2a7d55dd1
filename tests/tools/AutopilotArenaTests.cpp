// The autopilot against every later enemy kind and boss, with every class, in small rooms made
// for the purpose: the enemy carries the key of the door before the way out, so the room is won
// only by beating it. Two rank-up gems by the start make the player as strong as it is on the
// floors where these enemies live.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/PlayerModel.h"
#include "graphics/BitmapImage.h"
#include "graphics/PNGImageIO.h"
#include "tools/replay/Autopilot.h"
#include "tools/replay/HeadlessGame.h"

namespace {

// '#' wall, '.' floor, 'P' the player's start, 'E' the enemy, '$' a rank-up gem, 'D' the door,
// 'X' the way out. The top row first.
const std::vector<std::string> HALL = {
    "######################", "#...................##", "#...................##",
    "#...................##", "#.$.................##", "#P.........E.......DX#",
    "#.$.................##", "#...................##", "#...................##",
    "#...................##", "######################",
};

// The same without the gems: a new kind met for the first time.
const std::vector<std::string> FIRST_MEETING = [] {
    // HALL is defined above in the same file, so it is already constructed when this initializer
    // copies it.
    std::vector<std::string> rows = HALL;
    for (std::string& row : rows) {
        std::replace(row.begin(), row.end(), '$', '.');
    }
    return rows;
}();

// Uses the same letters as HALL. The player starts below the enemy in the same column, and the way
// out lies behind a door two tiles wide in the top wall.
const std::vector<std::string> THRONE_ROOM = {
    "########################", "##########XX############", "##########DD############",
    "#......................#", "#......................#", "#....##..........##....#",
    "#....##..........##....#", "#..........E...........#", "#......................#",
    "#......................#", "#....##..........##....#", "#....##..........##....#",
    "#......................#", "#..$...............$...#", "#..........P...........#",
    "#......................#", "########################",
};

// Indexed by the class number that the test hands to the game, so the order matters and the class
// loop must not run past the five entries.
constexpr const char* CLASS_NAMES[] = {"berserker", "ranger", "spy", "duelist", "speedster"};

// A resource folder holding a dungeon of one room built from `rows`, removed again at the end.
class Arena {
  public:
    // The enemy faces the way the player comes from.
    Arena(const std::vector<std::string>& rows, const char* kind, int rank, const char* facing) {
        // The process id, kind and rank keep test processes that run side by side out of each
        // other's folders, as in "arena_4321_charger0".
        folder_ = std::filesystem::temp_directory_path() /
                  ("arena_" + std::to_string(getpid()) + "_" + kind + std::to_string(rank));
        // Both folders must exist before the first write(), since an ofstream creates files but
        // not directories.
        std::filesystem::create_directories(folder_ / "dungeons/dungeon0");
        std::filesystem::create_directories(folder_ / "rooms");
        const int height = static_cast<int>(rows.size());
        // The first row sets the width for the whole map. All rows must be that long, because the
        // loops below index them without a check.
        const int width = static_cast<int>(rows[0].size());
        // Rows count down from the top while room coordinates count up from the bottom, so y is
        // flipped, and ".5" moves the point to the middle of the tile. In HALL, with 11 rows, the
        // player at column 1 of row 5 gets (1.5, 5.5).
        auto centre = [&](int x, int y) {
            return "{\"x\": " + std::to_string(x) + ".5, \"y\": " + std::to_string(height - 1 - y) +
                   ".5}";
        };
        std::string start;
        std::string objects;
        std::string enemy;
        // The limits start inside out so that the first door or exit tile replaces all four of
        // them. A map therefore needs at least one 'D' and one 'X', or these extremes end up in
        // the JSON.
        float doorLeft = 1e9f, doorRight = -1e9f, doorBottom = 1e9f, doorTop = -1e9f;
        float exitLeft = 1e9f, exitRight = -1e9f, exitBottom = 1e9f, exitTop = -1e9f;
        std::vector<uint8_t> pixels;
        for (int y = height - 1; y >= 0; y--) {  // bottom row first, as the room is stored
            for (int x = 0; x < width; x++) {
                const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                const float bottom = static_cast<float>(height - 1 - y);
                // Just two colours are written, matching the two entries of tiles.json below. Each
                // character other than '#' becomes floor, including the tiles under the door and
                // the way out.
                const uint8_t grey = c == '#' ? 0 : 255;
                pixels.insert(pixels.end(), {grey, grey, grey});
                if (c == 'P') {
                    // A map needs a 'P': with start left empty, the dungeon file would hold a
                    // position without a value and not be valid JSON.
                    start = centre(x, y);
                } else if (c == 'E') {
                    // The key in the inventory has the same key_id, 0, as the door added below;
                    // the two must stay equal for this enemy to hold the key to the way out.
                    enemy = std::string("{\"type\": \"") + kind +
                            "\", \"rank\": " + std::to_string(rank) +
                            ", \"start\": {\"position\": " + centre(x, y) + ", \"facing\": \"" +
                            facing +
                            "\"}, \"inventory\": [{\"type\": \"key\", "
                            "\"key_id\": 0}], \"patrol_route\": []}";
                } else if (c == '$') {
                    objects += std::string(objects.empty() ? "" : ", ") +
                               "{\"type\": \"rank_up_powerup\", \"position\": " + centre(x, y) +
                               "}";
                } else if (c == 'D' || c == 'X') {
                    // Grows one box around all tiles of the same letter, so they should form a
                    // filled rectangle. The door of THRONE_ROOM, at columns 10 and 11 of row 2 out
                    // of 17, becomes left 10, right 12, bottom 14, top 15.
                    float& left = c == 'D' ? doorLeft : exitLeft;
                    float& right = c == 'D' ? doorRight : exitRight;
                    float& low = c == 'D' ? doorBottom : exitBottom;
                    float& high = c == 'D' ? doorTop : exitTop;
                    left = std::min(left, static_cast<float>(x));
                    right = std::max(right, static_cast<float>(x + 1));
                    low = std::min(low, bottom);
                    high = std::max(high, bottom + 1.0f);
                }
            }
        }
        auto bounds = [](float left, float right, float bottom, float top) {
            return "{\"left\": " + std::to_string(left) + ", \"right\": " + std::to_string(right) +
                   ", \"bottom\": " + std::to_string(bottom) + ", \"top\": " + std::to_string(top) +
                   "}";
        };
        // The door is added after the gems, with a comma just when there are some: FIRST_MEETING
        // has none, so there the door opens the list.
        objects += std::string(objects.empty() ? "" : ", ") +
                   "{\"type\": \"door\", \"key_id\": 0, \"bounds\": " +
                   bounds(doorLeft, doorRight, doorBottom, doorTop) + "}";
        // The exit name "arena_out" ties this file to the room file, which gives the bounds of the
        // exit under the same name. A change to one needs the same change in the other.
        write("dungeons/dungeon0/dungeon0.json",
              "{\"format_version\": 1, \"start\": {\"room\": \"arena\", \"position\": " + start +
                  ", \"facing\": \"EAST\"}, \"rooms\": [\"rooms/arena.json\"], \"exits\": "
                  "{\"arena_out\": {\"room\": \"__DUNGEON_COMPLETE__\"}}}");
        write("rooms/arena.json",
              "{\"format_version\": 5, \"name\": \"arena\", \"tile_map\": {\"file\": "
              "\"rooms/arena.png\", \"color_map\": \"rooms/tiles.json\", \"canvas\": "
              "\"tiles/none.json\"}, \"enemies\": [" +
                  enemy + "], \"objects\": [" + objects +
                  "], \"exits\": {\"arena_out\": {\"bounds\": " +
                  bounds(exitLeft, exitRight, exitBottom, exitTop) + "}}}");
        write("rooms/tiles.json",
              "{\"format_version\": 0, \"colors\": {\"0x000000\": {\"type\": \"wall\", \"tile\": "
              "\"wall\"}, \"0xFFFFFF\": {\"type\": \"floor\", \"tile\": \"floor\"}}}");
        // The row length is three bytes per pixel without padding, just as the loop above filled
        // the vector.
        auto image = BitmapImage::createWithPixels(PIXEL_FORMAT_RGB, static_cast<uint32_t>(width),
                                                   static_cast<uint32_t>(height),
                                                   static_cast<uint32_t>(width * 3), pixels.data());
        // A constructor cannot use ASSERT_TRUE, which returns a value-less result from the
        // function, so a failed write is recorded here and the test carries on.
        EXPECT_TRUE(image != nullptr &&
                    PNGImageIO::writePNGFile(*image, (folder_ / "rooms/arena.png").string(),
                                             PIXEL_FORMAT_RGB, true));
    }
    ~Arena() { std::filesystem::remove_all(folder_); }

    const std::filesystem::path& folder() const { return folder_; }

  private:
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next step runs.
    void write(const char* name, const std::string& text) { std::ofstream(folder_ / name) << text; }
    std::filesystem::path folder_;
};

// Holds pointers to string literals and to the maps above, which last for the whole run, so copies
// made by the test framework stay valid.
struct Fight {
    const char* kind;
    int rank;
    const std::vector<std::string>* room;
    const char* facing;
};

// GoogleTest finds this by its name and argument type, and uses it to show the parameter in place
// of a dump of its bytes.
void PrintTo(const Fight& fight, std::ostream* out) {
    *out << fight.kind << " of rank " << fight.rank;
}

// The fights of rank 0 take place without gems, those of rank 1 with two. The facing has to suit
// the map: WEST looks towards the start in the hall, SOUTH in the throne room.
const Fight FIGHTS[] = {
    {"charger", 0, &FIRST_MEETING, "WEST"},    {"shieldbearer", 0, &FIRST_MEETING, "WEST"},
    {"sentry", 0, &FIRST_MEETING, "WEST"},     {"charger", 1, &HALL, "WEST"},
    {"shieldbearer", 1, &HALL, "WEST"},        {"sentry", 1, &HALL, "WEST"},
    {"second_boss", 1, &THRONE_ROOM, "SOUTH"}, {"third_boss", 1, &THRONE_ROOM, "SOUTH"},
};

class AutopilotArenaTest : public ::testing::TestWithParam<Fight> {};

// Wins within the time a careful player would need, with every class. To look at one class's
// fight: DRIFTMOOR_ARENA_CLASS=2, and with DRIFTMOOR_ARENA_VERBOSE=1 a line every 30 steps.
TEST_P(AutopilotArenaTest, EveryClassWins) {
    const Fight& fight = GetParam();
    const char* onlyClass = std::getenv("DRIFTMOOR_ARENA_CLASS");
    const bool verbose = std::getenv("DRIFTMOOR_ARENA_VERBOSE") != nullptr;
    // 18000 steps; a fight that nobody wins ends here as a loss instead of running on without end.
    constexpr uint32_t STEP_LIMIT = 120 * 150;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("arena_home_" + std::to_string(getpid()));
    std::filesystem::create_directories(home / ".config");
    // Set before the game is opened, so that code looking up HOME from then on finds this
    // temporary folder and not the user's own.
    setenv("HOME", home.c_str(), 1);
    {
        Arena arena(*fight.room, fight.kind, fight.rank, fight.facing);
        std::unique_ptr<HeadlessGame> game = HeadlessGame::open(arena.folder());
        ASSERT_NE(game, nullptr);
        for (int32_t playerClass = 0; playerClass < 5; playerClass++) {
            // atoi gives 0 for text that does not begin with a number, so such a value selects the
            // berserker.
            if (onlyClass != nullptr && std::atoi(onlyClass) != playerClass) {
                continue;
            }
            SCOPED_TRACE(std::string(fight.kind) + " against the " + CLASS_NAMES[playerClass]);
            std::unique_ptr<GameplaySimulation> simulation = game->start(playerClass);
            ASSERT_NE(simulation, nullptr);
            Autopilot autopilot(game->inputController(), *simulation);
            uint32_t deaths = 0;
            int32_t damageTaken = 0;
            int32_t health = 0;
            bool enemySeen = false;
            while (!simulation->dungeonComplete() && simulation->stepCount() < STEP_LIMIT) {
                // The autopilot acts before the step, so its input is in place when the simulation
                // moves on. The model and player are fetched anew afterwards, as the player may be
                // gone.
                autopilot.act();
                simulation->step();
                const GameStateModel* model = simulation->gameStateModel();
                const PlayerModel* player = model->player;
                if (player == nullptr) {
                    // Counts a death just on the step where the player disappears: health is then
                    // set to 0, so further steps without a player add nothing.
                    deaths += health > 0 ? 1 : 0;
                    health = 0;
                    continue;
                }
                // Adds up the drops and ignores healing: health of 5, 3, 4, 1 gives 2 + 3 = 5
                // damage. The check for health above 0 skips the first sight of a player, at the
                // start or after a death.
                if (health > 0 && player->health < health) {
                    damageTaken += health - player->health;
                }
                health = player->health;
                for (const auto& object : model->currentRoomState->objects) {
                    if (object->type != GAME_OBJECT_TYPE_ENEMY) {
                        continue;
                    }
                    enemySeen = true;
                    // The type check above is what makes this unchecked cast valid.
                    const auto& enemy = static_cast<const EnemyModel&>(*object);
                    if (verbose && simulation->stepCount() % 30 == 0) {
                        std::printf(
                            "    %u: player (%.2f, %.2f) %d hp %d, enemy (%.2f, %.2f) %d "
                            "hp %d state %d%s\n",
                            simulation->stepCount(), player->position.x, player->position.y,
                            static_cast<int>(player->facing), player->health, enemy.position.x,
                            enemy.position.y, static_cast<int>(enemy.facing), enemy.health,
                            enemy.aiState, enemy.vulnerable() ? " open" : "");
                    }
                }
            }
            // The same game goes on to serve the next class, so no input may stay held from this
            // fight.
            autopilot.releaseAll();
            EXPECT_TRUE(enemySeen);
            EXPECT_TRUE(simulation->dungeonComplete());
            std::printf("  %s, %s: %s in %u steps, %d damage taken, %u deaths\n", fight.kind,
                        CLASS_NAMES[playerClass], simulation->dungeonComplete() ? "won" : "lost",
                        simulation->stepCount(), damageTaken, deaths);
        }
    }
    // The inner block has ended by now, so the game and its arena folder are gone before the home
    // folder is removed.
    std::filesystem::remove_all(home);
}

INSTANTIATE_TEST_SUITE_P(LaterKinds, AutopilotArenaTest, ::testing::ValuesIn(FIGHTS),
                         [](const ::testing::TestParamInfo<Fight>& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so no two fights may share both kind and rank. The
                             // first entry becomes "charger_rank0".
                             return std::string(info.param.kind) + "_rank" +
                                    std::to_string(info.param.rank);
                         });

}  // namespace
