/*
 * Turns text drawings of rooms into the dungeon's content: for each room a picture of wall and
 * floor colours and a JSON description, then a colour table and a dungeon file that joins the
 * rooms through their exits. The drawings stand in rooms(); writeRoom() checks one of them and
 * looks up its markers through RoomMap, which gives positions in tiles with y upwards.
 * writeDungeon() does this for the whole list first and resolves the exits afterwards, because an
 * exit's arrival point lies in another room's drawing. The first mistake found prints an error and
 * ends the work with false; what was handed to the writer before it is not taken back here.
 */
#include "tools/content/DungeonBuilder.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/content/JsonWriter.h"

namespace {

// Ends with a slash because file names are appended to it directly.
const char* const kFolder = "dungeons/dungeon0/";
// Each room's tile_map refers to this path, and writeDungeon() writes the table there once for all
// of them.
const char* const kColorMap = "dungeons/dungeon0/tiles.json";
// Stands in ExitPlan::target where no room follows. writeDungeon() compares it by its text, so a
// room must not bear this name.
const char* const kComplete = "__DUNGEON_COMPLETE__";
// writeRoom() paints the pictures with these two colours and writeDungeon() lists the same two in
// the colour table. A further colour needs an entry there as well, or its pixels have no meaning.
constexpr uint32_t kWallColor = 0x000000;
constexpr uint32_t kFloorColor = 0xFFFFFF;
// 10922 * 6 = 65532 is the largest multiple of six that fits in 16 bits; one tile more would make
// 65538.
constexpr int kMaxRoomTiles = 10922;  // the room view counts vertices in 16 bits

// Something an enemy carries. The flag also picks the JSON field that the value goes into: {true,
// 4} becomes a key with key_id 4, {false, 2} a heal_powerup with rank 2. The plans fill this and
// the structs below by position, so reordering the fields changes their meaning.
struct Item {
    bool key;   // a key, else a heal gem
    int value;  // key id or heal gem size
};

// An enemy starts at the centre of its marker's tile, so the marker must occur exactly once in the
// room. Two enemies of the same kind need two different letters.
struct EnemyPlan {
    char marker;
    const char* type;  // "berserker", "ranger", "first_boss"
    int rank;
    const char* facing;
    std::vector<Item> inventory;
    // Each letter must mark exactly one tile. The enemy's own marker may serve as a waypoint, as
    // in "Dd", and an empty string writes an empty route.
    std::string route;  // waypoint markers, in order
};

// A door takes the rectangle around all tiles with its marker, while a key needs a marker that
// occurs once.
struct ObjectPlan {
    char marker;
    const char* type;  // "door" (value: key id; one door over all its tiles), "key" (key id)
    int value;
};

// One way out of a room. Its data is split over two files: the room file says which area triggers
// it, the dungeon file where it leads, and the name joins the two. All exits of the dungeon share
// one JSON object there, so names must differ across rooms, not just within one.
struct ExitPlan {
    char marker;  // the exit covers every tile with this marker
    std::string name;
    std::string target;               // a room's name, or the dungeon's end
    // Must mark exactly one tile of the target room's drawing, not of this one. It goes unread
    // when the target is kComplete, which is why the last exit can give 0.
    char arrival;                     // where the player appears in the target room
    // Null means an open passage, for which writeRoom() adds no object.
    const char* staircase = nullptr;  // "UP" or "DOWN": a staircase is drawn on each exit tile
};

// A room as drawn by hand. The tables only explain the markers; where things are comes from the
// rows alone, so moving a letter moves the thing and everything derived from it.
struct RoomPlan {
    std::string name;
    std::string canvas;
    // Needs at least one row, and all rows of the same length; the first string is the room's top
    // edge.
    std::vector<std::string> rows;  // '#' wall, '.' floor, anything else a marker on floor
    std::vector<EnemyPlan> enemies;
    std::vector<ObjectPlan> objects;
    std::vector<ExitPlan> exits;
};

// Markers every room understands: apples of the three sizes and the rank-up gem.
// Digits mark where the player arrives through an exit.
const std::map<char, int> kAppleSizes = {{'+', 0}, {'*', 1}, {'@', 2}};
// Like the apple signs, this is written as an object wherever it occurs, so a room's own tables
// should not use it for something else.
constexpr char kRankUpGem = '$';

const char* const kKeep = "tiles/keep.json";
const char* const kCavern = "tiles/cavern.json";
const char* const kCrypt = "tiles/crypt.json";

// Key colours: 0 blue, 1 violet, 4 gold, 7 red.
const std::vector<RoomPlan>& rooms() {
    // Built on the first call and kept until the program ends, so the references and pointers that
    // RoomMap and writeDungeon() hold into it stay valid. The first room is where the game starts,
    // at its '1'; the order of the others only sets the order in the dungeon file.
    static const std::vector<RoomPlan> plans = {
        // Moving and attacking: one slow berserker walks a small loop in the middle, out of
        // sight of the start, so a player can find the keys before the first fight.
        {"entry_hall",
         kKeep,
         {
             "######################",
             "######.........#######",
             "####.............#####",
             "###...#.....#.....####",
             "##.......a..b......###",
             "##..................##",
             "#1........A........2.>",
             "#....................>",
             "##..................##",
             "##.......c..d......###",
             "###...#.....#.....####",
             "####.............#####",
             "######.........#######",
             "######################",
         },
         {{'A', "berserker", 0, "EAST", {}, "abdc"}},
         {},
         {{'>', "entry_hall_east", "guard_corridor", '1'}}},

        // A key and its door: the berserker pacing the corridor carries the blue key; another
        // keeps to the middle alcove.
        {"guard_corridor",
         kKeep,
         {
             "##############################",
             "####...######...#####...######",
             "####...######...#####...######",
             "###.....####.....###.....#####",
             "<..........................###",
             "<.1.......a...A......b...2.=.>",
             "<..........................=.>",
             "###.....####..d..###.....#####",
             "####...######.D.#####...######",
             "####...######...#####...######",
             "##############################",
         },
         {{'A', "berserker", 0, "EAST", {{true, 0}}, "ab"},
          {'D', "berserker", 0, "NORTH", {}, "Dd"}},
         {{'=', "door", 0}},
         {{'<', "guard_corridor_west", "entry_hall", '2'},
          {'>', "guard_corridor_east", "armory", '1'}}},

        // An apple: a stronger berserker hurts, and apples lie about the hall to heal.
        {"armory",
         kKeep,
         {
             "#########v##########",
             "#########.##########",
             "#######..2..########",
             "####............####",
             "###..#...#...#...###",
             "##..e..........B..##",
             "##..#...#...#...#.##",
             "<.1...............##",
             "<..................#",
             "##..#...#...#...#.##",
             "##.......c..A..d..##",
             "###..#...#...#.*.###",
             "####.....+......####",
             "##########...#######",
             "##########.+.#######",
             "####################",
         },
         {{'A', "berserker", 1, "WEST", {{false, 0}}, "cd"},
          {'B', "berserker", 0, "SOUTH", {}, "Be"}},
         {},
         {{'<', "armory_west", "guard_corridor", '2'},
          {'v', "armory_stairs", "cellar_landing", '1', "DOWN"}}},

        // A rank-up gem: it lies in the west, and the berserker beyond is easier for it.
        {"cellar_landing",
         kCavern,
         {
             "########################",
             "########^###############",
             "#######....#############",
             "######..1...#########..#",
             "####.........#####.....#",
             "###............A.......#",
             "<.2....................>",
             "<..............b.......>",
             "###..$...............3.#",
             "####......#####......###",
             "#####....#######...#####",
             "########################",
         },
         {{'A', "berserker", 1, "NORTH", {}, "Ab"}},
         {},
         {{'^', "cellar_stairs", "armory", '2', "UP"},
          {'<', "cellar_west", "fungus_grotto", '1'},
          {'>', "cellar_east", "flooded_hall", '1'}}},

        // The ranged enemy: rangers only, two standing guard and one on a short walk; the
        // farthest carries the violet key.
        {"fungus_grotto",
         kCavern,
         {
             "##########################",
             "######....#######....#####",
             "####.......#####.......###",
             "###...C.....###.........##",
             "##.....##.........###...##",
             "##....####.......####...##",
             "#.....###....B...###....##",
             "#......##................>",
             "#........d.....###...1...>",
             "##...D.....#######......##",
             "###.......####.####....###",
             "#####...######.+.###..####",
             "##########################",
         },
         {{'C', "ranger", 1, "EAST", {{true, 1}, {false, 1}}, ""},
          {'B', "ranger", 0, "WEST", {}, ""},
          {'D', "ranger", 0, "NORTH", {}, "Dd"}},
         {},
         {{'>', "grotto_east", "cellar_landing", '2'}}},

        // Berserker and rangers together, behind the violet door.
        {"flooded_hall",
         kCavern,
         {
             "##################################",
             "#######.......########.......#####",
             "#####...........####...........###",
             "####....#...#..........#...#....##",
             "###.........a.B...C..b..........##",
             "<.1.............................##",
             "<...............*..............2=>",
             "#...............................=>",
             "###.........c.....A..d..........##",
             "####....#...#..........#...#....##",
             "#####...........####.....@.....###",
             "#######.......########.......#####",
             "##################################",
         },
         {{'A', "berserker", 1, "EAST", {}, "abdc"},
          {'B', "ranger", 1, "SOUTH", {{false, 0}}, ""},
          {'C', "ranger", 1, "SOUTH", {}, ""}},
         {{'=', "door", 1}},
         {{'<', "flooded_hall_west", "cellar_landing", '3'},
          {'>', "flooded_hall_east", "crossing", '1'}}},

        {"crossing",
         kCavern,
         {
             "############################",
             "############....############",
             "############.R..############",
             "############....############",
             "#############..#############",
             "#############..#############",
             "##...........a..........####",
             "<.1..........B..........=.v#",
             "<.......................=..#",
             "##...........b..........#2.#",
             "#############..#############",
             "#############..#############",
             "############....############",
             "############.C.+############",
             "############################",
         },
         {{'B', "berserker", 1, "EAST", {{true, 4}}, "ab"},
          {'R', "ranger", 2, "SOUTH", {}, ""},
          {'C', "ranger", 1, "NORTH", {{false, 2}}, ""}},
         {{'=', "door", 4}},
         {{'<', "crossing_west", "flooded_hall", '2'},
          {'v', "crossing_stairs", "crypt_stairs", '1', "DOWN"}}},

        {"crypt_stairs",
         kCrypt,
         {
             "##########^^##########",
             "##########..##########",
             "########..2...########",
             "#####............#####",
             "####..e...#.......####",
             "###.......#.......####",
             "###A.+.........R..####",
             "###.......#.......####",
             "####......#.......####",
             "#####............#####",
             "######..1.......######",
             "#######.......@#######",
             "########%#############",
             "######################",
         },
         {{'A', "berserker", 1, "WEST", {{false, 1}}, "Ae"}, {'R', "ranger", 1, "EAST", {}, ""}},
         {},
         {{'%', "crypt_stairs_up", "crossing", '2', "UP"},
          {'^', "crypt_stairs_north", "ossuary", '1'}}},

        {"ossuary",
         kCrypt,
         {
             "##########################",
             "###.##.##.##.##.##.#######",
             "##.....................###",
             "##..a.........B.....b..###",
             "###.##.##.##.##.##.##..###",
             "##.C.....................#",
             "##..$...........*.....2..>",
             "##.......................>",
             "###.##.##.##.##.##.##..###",
             "##..A............c.....###",
             "##.....................###",
             "###.##.##....##.##.#######",
             "##########1.##############",
             "##########..##############",
             "##########%%##############",
         },
         {{'A', "berserker", 1, "WEST", {{true, 7}}, "Ac"},
          {'B', "berserker", 2, "WEST", {{false, 2}}, "ab"},
          {'C', "ranger", 2, "EAST", {}, ""}},
         {},
         {{'%', "ossuary_south", "crypt_stairs", '2'}, {'>', "ossuary_east", "antechamber", '1'}}},

        {"antechamber",
         kCrypt,
         {
             "########^^##########",
             "########..##########",
             "########==##########",
             "#######.2..#########",
             "####..........T#####",
             "###..a.........R####",
             "##...............###",
             "<.1......@.......###",
             "<................###",
             "##.............S.###",
             "###.............####",
             "####...........#####",
             "#######....#########",
             "####################",
         },
         {{'R', "ranger", 2, "SOUTH", {}, ""},
          {'S', "ranger", 1, "WEST", {{false, 1}}, ""},
          {'T', "berserker", 1, "EAST", {}, "Ta"}},
         {{'=', "door", 7}},
         {{'<', "antechamber_west", "ossuary", '2'},
          {'^', "antechamber_north", "throne_room", '1'}}},

        {"throne_room",
         kCrypt,
         {
             "###########^^###########",
             "###########..###########",
             "#########......#########",
             "#######....X.....#######",
             "#####..............#####",
             "####....#......#....####",
             "###@................@###",
             "###..................###",
             "###...#..........#...###",
             "###..................###",
             "####................####",
             "####....#......#....####",
             "#####..............#####",
             "#######.+......+.#######",
             "##########.1..##########",
             "###########..###########",
             "###########%%###########",
             "########################",
         },
         {{'X', "first_boss", 1, "SOUTH", {}, ""}},
         {},
         {{'%', "throne_room_south", "antechamber", '2'}, {'^', "throne_room_exit", kComplete, 0}}},
    };
    return plans;
}

// A rectangle in tile units that starts inside out, so that the first tile merged into it by min
// and max sets all four edges. If no tile is merged, left stays greater than right, and empty()
// needs no separate flag.
struct Bounds {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    bool empty() const { return left > right; }
};

// Looks up tiles and markers in a plan's drawing. It checks nothing itself: the rows must be
// equally long, which writeRoom() makes sure of before it builds one, and writeDungeon() uses it
// only after all rooms have passed there.
class RoomMap {
  public:
    explicit RoomMap(const RoomPlan& plan) : plan_(plan) {}

    // The first row speaks for the others, which holds only once their lengths have been compared.
    int width() const { return static_cast<int>(plan_.rows[0].size()); }
    int height() const { return static_cast<int>(plan_.rows.size()); }
    // Tile (x, y) with y upwards: row 0 of the text is the top of the room.
    char at(int x, int y) const {
        // Flips the vertical axis: in a room of 14 rows, y = 7 reads text row 14 - 1 - 7 = 6.
        // Coordinates outside the room are not caught; a negative index would turn into a huge one
        // through the cast.
        return plan_.rows[static_cast<size_t>(height() - 1 - y)][static_cast<size_t>(x)];
    }

    // Goes from the bottom row upwards and from left to right within a row. A marker that isn't
    // drawn gives an empty list, which the callers use to detect it.
    std::vector<std::pair<int, int>> tilesOf(char marker) const {
        std::vector<std::pair<int, int>> tiles;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                if (at(x, y) == marker) {
                    tiles.emplace_back(x, y);
                }
            }
        }
        return tiles;
    }

    // The smallest rectangle around all tiles with the marker, including tiles between them that
    // carry something else, so the marks of one door or exit should form a solid block. The far
    // edges add 1 to cover the whole last tile: the door of guard_corridor, at x = 27 and y = 4
    // and 5, gives left 27, right 28, bottom 4, top 6.
    Bounds boundsOf(char marker) const {
        Bounds b;
        for (auto [x, y] : tilesOf(marker)) {
            b.left = std::min(b.left, static_cast<float>(x));
            b.right = std::max(b.right, static_cast<float>(x + 1));
            b.bottom = std::min(b.bottom, static_cast<float>(y));
            b.top = std::max(b.top, static_cast<float>(y + 1));
        }
        return b;
    }

    // The centre of the single tile carrying `marker`; false when there isn't exactly one.
    bool centreOf(char marker, float& x, float& y) const {
        // The outputs are left untouched on failure, and a missing marker fails in the same way as
        // a doubled one.
        auto tiles = tilesOf(marker);
        if (tiles.size() != 1) {
            return false;
        }
        // Half a tile leads from the corner to the centre: the '1' of entry_hall, in column 1 and
        // text row 6 of 14, comes out as (1.5, 7.5).
        x = static_cast<float>(tiles[0].first) + 0.5f;
        y = static_cast<float>(tiles[0].second) + 0.5f;
        return true;
    }

  private:
    // Not a copy, so the plan must outlive the map.
    const RoomPlan& plan_;
};

// Returns false in every case, so that a caller can report and give up in a single return
// statement.
bool fail(const std::string& room, const std::string& message) {
    std::fprintf(stderr, "Error: Room \"%s\": %s\n", room.c_str(), message.c_str());
    return false;
}

// Adds one closed object to whichever object the caller has open at that moment.
void writeBounds(JsonWriter& json, const char* key, const Bounds& b) {
    json.beginObject(key)
        .number("left", b.left)
        .number("right", b.right)
        .number("bottom", b.bottom)
        .number("top", b.top)
        .endObject();
}

// Checks a plan and writes its picture and its JSON file. The checks are spread out: shape, size
// and unknown markers come before the picture is written, unique markers and exits only while the
// JSON is built. A late failure therefore leaves a picture without its description.
bool writeRoom(ResourceWriter& writer, const RoomPlan& plan) {
    // Has to come first: the map takes its width from row 0, and the loops below index each row up
    // to that width, which would run past the end of a shorter one.
    for (const std::string& row : plan.rows) {
        if (row.size() != plan.rows[0].size()) {
            return fail(plan.name, "rows of different lengths");
        }
    }
    RoomMap map(plan);
    if (map.width() * map.height() > kMaxRoomTiles) {
        return fail(plan.name, "too many tiles");
    }
    // Every marker must be explained by the room's tables or the shared legend.
    std::set<char> known{'#', '.', kRankUpGem};
    for (const auto& [marker, size] : kAppleSizes) {
        known.insert(marker);
    }
    for (const EnemyPlan& enemy : plan.enemies) {
        known.insert(enemy.marker);
        // A route is a string of single-letter markers, so inserting its characters explains each
        // waypoint.
        known.insert(enemy.route.begin(), enemy.route.end());
    }
    for (const ObjectPlan& object : plan.objects) {
        known.insert(object.marker);
    }
    for (const ExitPlan& exit : plan.exits) {
        known.insert(exit.marker);
    }
    for (const std::string& row : plan.rows) {
        for (char c : row) {
            // Digits pass without being listed, because the rooms that lead here decide which of
            // them are used. writeDungeon() looks up the ones that exits name.
            if (!known.count(c) && !(c >= '0' && c <= '9')) {
                return fail(plan.name, std::string("unexplained marker '") + c + "'");
            }
        }
    }

    // One pixel for each tile. Picture and text both have their top row first, so this loop reads
    // plan.rows directly instead of map.at(), which would turn the room upside down.
    RgbaCanvas picture(map.width(), map.height());
    for (int row = 0; row < map.height(); ++row) {
        for (int x = 0; x < map.width(); ++x) {
            // Anything but '#' counts as floor, so a door, an exit or an enemy's start has
            // walkable ground under it.
            bool wall = plan.rows[static_cast<size_t>(row)][static_cast<size_t>(x)] == '#';
            picture.at(x, row) = rgbaFromHex(wall ? kWallColor : kFloorColor);
        }
    }
    // Picture and description share this stem and differ only in the extension, so two rooms of
    // the same name would write to the same files.
    std::string base = std::string(kFolder) + plan.name;
    writer.writePng(base + ".png", picture, 3);

    JsonWriter json;
    json.beginObject()
        .number("format_version", 5)
        .string("name", plan.name)
        .beginObject("tile_map")
        .string("file", base + ".png")
        .string("color_map", kColorMap)
        .string("canvas", plan.canvas)
        .endObject();

    json.beginArray("enemies");
    for (const EnemyPlan& enemy : plan.enemies) {
        float x = 0, y = 0;
        // With no tile the enemy would have no start, and with several it would be unclear which
        // one is meant.
        if (!map.centreOf(enemy.marker, x, y)) {
            return fail(plan.name, std::string("enemy marker '") + enemy.marker + "' not unique");
        }
        json.beginObject()
            .string("type", enemy.type)
            .number("rank", enemy.rank)
            .beginObject("start")
            .point("position", x, y)
            .string("facing", enemy.facing)
            .endObject()
            .beginArray("inventory");
        for (const Item& item : enemy.inventory) {
            json.beginObject().string("type", item.key ? "key" : "heal_powerup");
            // The field name has to match the type chosen in the line above: key_id goes with a
            // key, rank with a heal gem.
            json.number(item.key ? "key_id" : "rank", item.value).endObject();
        }
        json.endArray().beginArray("patrol_route");
        // The points keep the order of the letters. In entry_hall "abdc" gives (9.5, 9.5), (12.5,
        // 9.5), (12.5, 4.5), (9.5, 4.5), a clockwise loop; "abcd" would cross the middle twice.
        for (char waypoint : enemy.route) {
            float wx = 0, wy = 0;
            if (!map.centreOf(waypoint, wx, wy)) {
                return fail(plan.name, std::string("waypoint '") + waypoint + "' not unique");
            }
            json.point({}, wx, wy);
        }
        json.endArray().endObject();
    }
    json.endArray();

    json.beginArray("objects");
    // Counts y down so that the objects appear in reading order of the drawing, top row first.
    // Doors, keys and staircases follow after all gems.
    for (int y = map.height() - 1; y >= 0; --y) {
        for (int x = 0; x < map.width(); ++x) {
            char c = map.at(x, y);
            float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            // The sign itself carries the size, so no table entry is needed: '*' finds 1 and is
            // written with rank 1.
            if (auto apple = kAppleSizes.find(c); apple != kAppleSizes.end()) {
                json.beginObject()
                    .string("type", "heal_powerup")
                    .point("position", cx, cy)
                    .number("rank", apple->second)
                    .endObject();
            } else if (c == kRankUpGem) {
                json.beginObject()
                    .string("type", "rank_up_powerup")
                    .point("position", cx, cy)
                    .endObject();
            }
        }
    }
    for (const ObjectPlan& object : plan.objects) {
        std::string type = object.type;
        // A door is one object however many tiles it spans, so it gets bounds where the other
        // objects get a position.
        if (type == "door") {
            json.beginObject().string("type", "door").number("key_id", object.value);
            writeBounds(json, "bounds", map.boundsOf(object.marker));
            json.endObject();
        } else if (type == "key") {
            float x = 0, y = 0;
            if (!map.centreOf(object.marker, x, y)) {
                return fail(plan.name, "key marker not unique");
            }
            json.beginObject()
                .string("type", "key")
                .number("key_id", object.value)
                .point("position", x, y)
                .endObject();
        }
    }
    for (const ExitPlan& exit : plan.exits) {
        if (!exit.staircase) {
            continue;
        }
        // Unlike the exit's single area below, this writes one object for each tile, since a
        // staircase has the size of a tile.
        for (auto [x, y] : map.tilesOf(exit.marker)) {
            json.beginObject()
                .string("type", "staircase")
                .string("direction", exit.staircase)
                .point("position", static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)
                .endObject();
        }
    }
    json.endArray();

    // Only the areas are written here; the targets follow in the dungeon file, because this
    // function sees no room but its own.
    json.beginObject("exits");
    for (const ExitPlan& exit : plan.exits) {
        Bounds b = map.boundsOf(exit.marker);
        // A marker that is missing from the drawing leaves the rectangle inside out, and writing
        // that would make an exit nobody can reach.
        if (b.empty()) {
            return fail(plan.name, "exit " + exit.name + " has no tiles");
        }
        json.beginObject(exit.name);
        writeBounds(json, "bounds", b);
        json.endObject();
    }
    json.endObject().endObject();
    // Handed over last, so a plan that fails any check above gets no description from this run.
    writer.writeText(base + ".json", json.text());
    return true;
}

}  // namespace

// Writes all rooms, then the colour table, then the dungeon file. The rooms must come first: the
// lookups below need byName to be complete, as exits lead to rooms both earlier and later in the
// list, and they rely on row lengths that writeRoom() has checked.
bool writeDungeon(ResourceWriter& writer) {
    std::map<std::string, const RoomPlan*> byName;
    for (const RoomPlan& plan : rooms()) {
        // Room names must be unique: a second room of the same name would replace the first here,
        // and exits would lead to the later one.
        byName[plan.name] = &plan;
        if (!writeRoom(writer, plan)) {
            return false;
        }
    }

    JsonWriter colors;
    // The longest key is "0xFFFFFF", 8 characters and the closing zero, so 16 bytes are enough for
    // any 24-bit colour. Six digits with leading zeros keep black as "0x000000".
    char key[16];
    colors.beginObject().number("format_version", 0).beginObject("colors");
    std::snprintf(key, sizeof key, "0x%06X", kWallColor);
    colors.beginObject(key).string("type", "wall").string("tile", "wall").endObject();
    std::snprintf(key, sizeof key, "0x%06X", kFloorColor);
    colors.beginObject(key).string("type", "floor").string("tile", "floor").endObject();
    colors.endObject().endObject();
    writer.writeText(kColorMap, colors.text());

    const RoomPlan& start = rooms().front();
    float startX = 0, startY = 0;
    // The start is looked up like an arrival point. No exit leads to this '1'; the way back from
    // guard_corridor arrives at '2'.
    if (!RoomMap(start).centreOf('1', startX, startY)) {
        return fail(start.name, "no start position");
    }
    JsonWriter json;
    json.beginObject()
        .number("format_version", 1)
        .beginObject("start")
        .string("room", start.name)
        .point("position", startX, startY)
        .string("facing", "EAST")
        .endObject()
        .beginArray("rooms");
    for (const RoomPlan& plan : rooms()) {
        json.string({}, std::string(kFolder) + plan.name + ".json");
    }
    json.endArray().beginObject("exits");
    // Collects the exits of all rooms into one object, keyed by the same names that the room files
    // use for their areas.
    for (const RoomPlan& plan : rooms()) {
        for (const ExitPlan& exit : plan.exits) {
            json.beginObject(exit.name).string("room", exit.target);
            // The end of the dungeon has no room to arrive in, so its entry holds only the target
            // and no position.
            if (exit.target != kComplete) {
                auto target = byName.find(exit.target);
                float x = 0, y = 0;
                // The order of the two tests matters: the iterator may be followed only once it is
                // known not to be end(). The second test also refuses a digit that the target room
                // lacks or shows twice. For entry_hall_east it finds the '1' of guard_corridor at
                // (2.5, 5.5).
                if (target == byName.end() ||
                    !RoomMap(*target->second).centreOf(exit.arrival, x, y)) {
                    // Names the room the exit belongs to, since that is where the wrong target or
                    // digit is written down.
                    return fail(plan.name, "exit " + exit.name + " leads nowhere");
                }
                json.point("position", x, y);
            }
            json.endObject();
        }
    }
    json.endObject().endObject();
    // Comes last, so the file that ties the rooms together is written only when every exit has
    // been resolved.
    writer.writeText(std::string(kFolder) + "dungeon0.json", json.text());
    return true;
}
