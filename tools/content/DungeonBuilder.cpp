/*
 * Turns a folder of room files into the JSON and PNG files of one dungeon. writeDungeon loads and
 * checks a DungeonPlan, prints its problems and writes only when there are none: first each room
 * through writeRoom, then the shared colour map, then the dungeon's own file. The writing code
 * uses lookups such as centreOf and roomNamed without testing their results, so it relies on the
 * check having passed.
 */
#include "tools/content/DungeonBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/content/DungeonPlan.h"
#include "tools/content/JsonWriter.h"

namespace {

const char* const kFolder = "dungeons/dungeon0/";
const char* const kColorMap = "dungeons/dungeon0/tiles.json";
const char* const kComplete = "__DUNGEON_COMPLETE__";
constexpr uint32_t kWallColor = 0x000000;
constexpr uint32_t kFloorColor = 0xFFFFFF;

// Starts inside out, left above right and bottom above top, so the first tile met replaces all
// four sides. Without a tile it stays that way.
struct Bounds {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
};

// A tile covers x to x + 1, hence the + 1 on the far sides: tiles (3, 5) and (4, 5) give left 3,
// right 5, bottom 5, top 6.
Bounds boundsOf(const RoomFile& room, char marker) {
    Bounds b;
    for (auto [x, y] : room.tilesOf(marker)) {
        b.left = std::min(b.left, static_cast<float>(x));
        b.right = std::max(b.right, static_cast<float>(x + 1));
        b.bottom = std::min(b.bottom, static_cast<float>(y));
        b.top = std::max(b.top, static_cast<float>(y + 1));
    }
    return b;
}

void writeBounds(JsonWriter& json, const char* key, const Bounds& b) {
    json.beginObject(key)
        .number("left", b.left)
        .number("right", b.right)
        .number("bottom", b.bottom)
        .number("top", b.top)
        .endObject();
}

// The rank written for an apple, or -1 for any other character. 0 is a real rank, so callers must
// test for size >= 0.
int appleSize(char c) {
    switch (c) {
        case kSmallApple:
            return 0;
        case kMediumApple:
            return 1;
        case kLargeApple:
            return 2;
        default:
            return -1;
    }
}

// Writes one room whose plan has been checked: every marker it uses is where it must be.
void writeRoom(ResourceWriter& writer, const RoomFile& room) {
    RgbaCanvas picture(room.width(), room.height());
    for (int row = 0; row < room.height(); ++row) {
        for (int x = 0; x < room.width(); ++x) {
            // Everything but '#' is painted as floor, the markers of doors, enemies and exits
            // included.
            bool wall = room.rows[static_cast<size_t>(row)][static_cast<size_t>(x)] == '#';
            picture.at(x, row) = rgbaFromHex(wall ? kWallColor : kFloorColor);
        }
    }
    std::string base = std::string(kFolder) + room.name;
    writer.writePng(base + ".png", picture, 3);

    JsonWriter json;
    json.beginObject()
        .number("format_version", 5)
        .string("name", room.name)
        .beginObject("tile_map")
        .string("file", base + ".png")
        .string("color_map", kColorMap)
        .string("canvas", RoomFile::canvasOf(room.look))
        .endObject();

    json.beginArray("enemies");
    for (const EnemyLine& enemy : room.enemies) {
        float x = 0, y = 0;
        room.centreOf(enemy.marker, x, y);
        json.beginObject()
            .string("type", enemy.kind)
            .number("rank", enemy.rank)
            .beginObject("start")
            .point("position", x, y)
            .string("facing", enemy.facing)
            .endObject()
            .beginArray("inventory");
        for (const CarriedItem& item : enemy.inventory) {
            json.beginObject().string("type", item.key ? "key" : "heal_powerup");
            json.number(item.key ? "key_id" : "rank", item.value).endObject();
        }
        json.endArray().beginArray("patrol_route");
        for (char waypoint : enemy.route) {
            float wx = 0, wy = 0;
            room.centreOf(waypoint, wx, wy);
            json.point({}, wx, wy);
        }
        json.endArray().endObject();
    }
    json.endArray();

    json.beginArray("objects");
    // Apples and gems are found by scanning the tiles, from the highest y down and left to right.
    // The + 0.5 moves from a tile's corner to its centre: tile (2, 3) gives (2.5, 3.5).
    for (int y = room.height() - 1; y >= 0; --y) {
        for (int x = 0; x < room.width(); ++x) {
            char c = room.at(x, y);
            float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            if (int size = appleSize(c); size >= 0) {
                json.beginObject()
                    .string("type", "heal_powerup")
                    .point("position", cx, cy)
                    .number("rank", size)
                    .endObject();
            } else if (c == kRankUpGem) {
                json.beginObject()
                    .string("type", "rank_up_powerup")
                    .point("position", cx, cy)
                    .endObject();
            }
        }
    }
    for (const ObjectLine& object : room.objects) {
        if (object.door) {
            json.beginObject().string("type", "door").number("key_id", object.keyId);
            // A door is one object however many tiles carry its marker, so it gets a rectangle
            // where a key gets a point.
            writeBounds(json, "bounds", boundsOf(room, object.marker));
            json.endObject();
        } else {
            float x = 0, y = 0;
            room.centreOf(object.marker, x, y);
            json.beginObject()
                .string("type", "key")
                .number("key_id", object.keyId)
                .point("position", x, y)
                .endObject();
        }
    }
    for (const ExitLine& exit : room.exits) {
        // An exit without a staircase is only an area, written under "exits" below. With one, each
        // of its tiles gets a staircase object.
        if (exit.staircase.empty()) {
            continue;
        }
        for (auto [x, y] : room.tilesOf(exit.marker)) {
            json.beginObject()
                .string("type", "staircase")
                .string("direction", exit.staircase)
                .point("position", static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)
                .endObject();
        }
    }
    for (const SignLine& sign : room.signs) {
        float x = 0, y = 0;
        room.centreOf(sign.marker, x, y);
        json.beginObject()
            .string("type", "sign")
            .point("position", x, y)
            .string("text", sign.text)
            .endObject();
    }
    json.endArray();

    json.beginObject("exits");
    for (const ExitLine& exit : room.exits) {
        json.beginObject(exit.name);
        writeBounds(json, "bounds", boundsOf(room, exit.marker));
        json.endObject();
    }
    json.endObject().endObject();
    writer.writeText(base + ".json", json.text());
}

}  // namespace

bool writeDungeon(ResourceWriter& writer, const std::string& roomsFolder) {
    DungeonPlan plan;
    std::vector<RoomProblem> problems;
    // The check needs all rooms: after a failed load, exits to a room whose file could not be read
    // would be reported as well.
    if (DungeonPlan::load(roomsFolder, plan, problems)) {
        plan.check(problems);
    }
    for (const RoomProblem& problem : problems) {
        std::fprintf(stderr, "%s\n", problem.text().c_str());
    }
    // Nothing has been written up to here, so a refused dungeon leaves the output of an earlier
    // run as it was.
    if (!problems.empty()) {
        return false;
    }
    for (const RoomFile& room : plan.rooms) {
        writeRoom(writer, room);
    }

    JsonWriter colors;
    // Holds "0x", six hex digits and the closing zero, 9 characters. The keys come from the
    // constants that paint the pictures, so the two cannot drift apart.
    char key[16];
    colors.beginObject().number("format_version", 0).beginObject("colors");
    std::snprintf(key, sizeof key, "0x%06X", kWallColor);
    colors.beginObject(key).string("type", "wall").string("tile", "wall").endObject();
    std::snprintf(key, sizeof key, "0x%06X", kFloorColor);
    colors.beginObject(key).string("type", "floor").string("tile", "floor").endObject();
    colors.endObject().endObject();
    writer.writeText(kColorMap, colors.text());

    // The check refuses an empty plan and a first room without point 1, so both front() and
    // centreOf have something to give.
    const RoomFile& start = plan.rooms.front();
    float startX = 0, startY = 0;
    start.centreOf('1', startX, startY);
    JsonWriter json;
    json.beginObject()
        .number("format_version", 1)
        .beginObject("start")
        .string("room", start.name)
        .point("position", startX, startY)
        .string("facing", "EAST")
        .endObject()
        .beginArray("rooms");
    for (const RoomFile& room : plan.rooms) {
        json.string({}, std::string(kFolder) + room.name + ".json");
    }
    json.endArray().beginObject("exits");
    for (const RoomFile& room : plan.rooms) {
        // The exits of all rooms share this one object, which works because the check refuses an
        // exit name used twice in the dungeon.
        for (const ExitLine& exit : room.exits) {
            json.beginObject(exit.name).string("room",
                                               exit.target.empty() ? kComplete : exit.target);
            // An exit to the end has no arrival point and gets no position. For the others the
            // check has found the target room, so roomNamed does not return null here.
            if (!exit.target.empty()) {
                float x = 0, y = 0;
                plan.roomNamed(exit.target)->centreOf(exit.arrival, x, y);
                json.point("position", x, y);
            }
            json.endObject();
        }
    }
    json.endObject().endObject();
    writer.writeText(std::string(kFolder) + "dungeon0.json", json.text());
    return true;
}
