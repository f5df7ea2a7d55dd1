#pragma once

#include <string>
#include <string_view>
#include <vector>

// One room as a level designer writes it: a text file holding the room's look, its map drawn
// one character per tile (the top line first) and one line for each enemy, door, key and exit.
// docs/rooms.md describes the format. Room files are outside data: every mistake becomes one
// problem naming the file and line, and nothing in them can make the reader misbehave.

// What an enemy carries and drops: a key of a colour, or an apple of a size.
struct CarriedItem {
    bool key = false;
    int value = 0;  // key id (0 to 7) or apple size (0 to 2)
};

struct EnemyLine {
    int line = 0;
    char marker = 0;
    std::string kind;  // as the room document names it (EnemyCatalog's file names)
    int rank = 0;
    std::string facing;
    std::string route;  // waypoint markers, in order
    std::vector<CarriedItem> inventory;
};

struct ObjectLine {
    int line = 0;
    char marker = 0;
    bool door = false;  // a door over every tile of the marker, else a key on its single tile
    int keyId = 0;
};

struct ExitLine {
    int line = 0;
    char marker = 0;  // the exit covers every tile with this marker
    std::string name;
    std::string target;     // a room's name; empty for the exit that completes the dungeon
    char arrival = 0;       // the digit in the target room where the player appears
    std::string staircase;  // "UP", "DOWN" or empty: a staircase drawn on each exit tile
};

// A plaque on the single tile of its marker, with the text the player reads near it.
struct SignLine {
    int line = 0;
    char marker = 0;
    std::string text;  // printable ASCII; actions in braces, "{attack}" (SignText)
};

// Where a problem was found and what it is; shown as "file:line: message".
struct RoomProblem {
    std::string file;
    int line = 0;
    std::string message;

    std::string text() const;
};

struct RoomFile {
    std::string file;  // the path the problems name
    std::string name;  // the room's name: the file's name without its folder and ".room"
    std::string look;  // the tile set: one of lookNames()
    int mapLine = 0;   // the line of the map's top row
    std::vector<std::string> rows;  // '#' wall, '.' floor, anything else a marker on floor
    std::vector<EnemyLine> enemies;
    std::vector<ObjectLine> objects;
    std::vector<ExitLine> exits;
    std::vector<SignLine> signs;

    // Reads `text` as the room file `file`. Problems found in the room alone (syntax, an unknown
    // marker, a route through a wall, a marker that must be unique and isn't, too large a map)
    // are appended to `problems`; false when there was any.
    static bool parse(const std::string& file, std::string_view text, RoomFile& room,
                      std::vector<RoomProblem>& problems);

    // The names the "look" line accepts, and the tile set resource of each.
    static const std::vector<std::string>& lookNames();
    static std::string canvasOf(const std::string& look);

    int width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    int height() const { return static_cast<int>(rows.size()); }
    // Tile (x, y) with y upwards: row 0 of the map is the top of the room.
    char at(int x, int y) const {
        return rows[static_cast<size_t>(height() - 1 - y)][static_cast<size_t>(x)];
    }
    bool wallAt(int x, int y) const {
        return x < 0 || y < 0 || x >= width() || y >= height() || at(x, y) == '#';
    }
    // The tiles carrying `marker`, bottom row first.
    std::vector<std::pair<int, int>> tilesOf(char marker) const;
    // The centre of the single tile carrying `marker`; false when there isn't exactly one.
    bool centreOf(char marker, float& x, float& y) const;
};

// Markers every room understands: apples of the three sizes, the rank-up gem, and digits for
// where the player arrives through an exit.
constexpr char kSmallApple = '+';
constexpr char kMediumApple = '*';
constexpr char kLargeApple = '@';
constexpr char kRankUpGem = '$';
// The room view counts vertices in 16 bits.
constexpr int kMaxRoomTiles = 10922;
