/*
 * Reads a dungeon with its rooms and collects what is wrong with them as a list of problems; it
 * also answers single questions about places on a room's map. Checker does the collecting: it
 * loads the rooms first, then tests the dungeon file, the rooms and the graph of exits against
 * them, so the later steps depend on the room list and failure count that loading leaves behind.
 * RoomMap holds the geometry, including a flood fill over floor tiles shared by patrol routes and
 * area tests. Problems go into one shared list, so a single run can report many.
 */
#include "game/model/DungeonCheck.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <system_error>
#include <unordered_map>

#include "game/model/DungeonModel.h"
#include "game/model/DungeonResourceLoaders.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonTile.h"
#include "game/model/TileMapDecoder.h"

namespace {

// %g keeps six significant digits and drops trailing zeros, so 2.5 prints as 2.5 and 3.0 as 3; the
// longest such text fits easily into the buffer.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string point(Vector2f position) {
    return "(" + number(position.x) + ", " + number(position.y) + ")";
}

// The index counts from zero: the fourth enemy becomes enemies[3].
std::string indexed(const char* name, size_t index) {
    return std::string(name) + "[" + std::to_string(index) + "]";
}

// The room's tiles as the check sees them.
class RoomMap {
  public:
    explicit RoomMap(const DungeonRoomModel& room) : room_{room.width, room.height, room.tiles} {}
    explicit RoomMap(const DungeonCheck::Map& map) : room_(map) {}

    // Why `position` is no place to stand, or empty when it is one; without `standing`, only
    // when it lies outside the map.
    std::string placeProblem(Vector2f position, bool standing = true) const {
        // This test has to come first, as the casts below and the lookup in isWall need a position
        // on the map. With a width of 10, x = 9.9 falls in column 9 while x = 10 is already
        // outside. A coordinate that is not a number fails the comparisons and counts as outside
        // too.
        if (!inside(position)) {
            return point(position) + " lies outside the " + size() + " map";
        }
        if (!standing) {
            return "";
        }
        const uint32_t column = static_cast<uint32_t>(std::floor(position.x));
        const uint32_t row = static_cast<uint32_t>(std::floor(position.y));
        if (isWall(column, row)) {
            return point(position) + " lies inside the wall at tile " + tile(column, row);
        }
        return "";
    }

    // Why `bounds` cannot be an area of the room, or empty.
    std::string boundsProblem(const Rect4f& bounds) const {
        const std::string text = "left " + number(bounds.left) + ", right " + number(bounds.right) +
                                 ", bottom " + number(bounds.bottom) + ", top " +
                                 number(bounds.top);
        // The comparison is negated as a whole so that a bound that is not a number is refused as
        // well. Zero width or height also fails.
        if (!(bounds.left < bounds.right && bounds.bottom < bounds.top)) {
            return text + " is empty or inverted";
        }
        const float width = static_cast<float>(room_.width);
        const float height = static_cast<float>(room_.height);
        // Bounds are edges, not tiles, so right may equal the width: on a map 10 wide, an area
        // from 9 to 10 fits, although a position at x = 10 would be outside.
        if (!(bounds.left >= 0.0f && bounds.right <= width && bounds.bottom >= 0.0f &&
              bounds.top <= height)) {
            return text + " reaches outside the " + size() + " map";
        }
        return "";
    }

    // Whether `to` can be reached from `from` over floor tiles, stepping to any of the eight
    // neighbours. Both must be places to stand.
    bool reachable(Vector2f from, Vector2f to) const {
        // Tiles are compared, not exact points, so two positions on the same tile reach each other
        // at once.
        const size_t goal = index(to);
        return reachableTile(from, [goal](size_t tile) { return tile == goal; });
    }

    // Whether a tile for which `isGoal` holds can be reached from `from` so.
    template <class Goal>
    bool reachableTile(Vector2f from, Goal isGoal) const {
        const uint32_t width = room_.width;
        // The start is taken as given: neither its range nor its tile type is tested here, so
        // callers must have checked `from` with placeProblem.
        const size_t start = index(from);
        std::vector<bool> seen(room_.tiles.size(), false);
        std::vector<size_t> open = {start};
        // Tiles are marked when they are put on the list, not when they are taken off, so none is
        // listed twice and the walk ends after at most one visit per tile.
        seen[start] = true;
        while (!open.empty()) {
            // Taking from the back makes the walk depth-first. The order does not affect the
            // answer, which is whether a goal is reached and not how far away it is.
            const size_t current = open.back();
            open.pop_back();
            if (isGoal(current)) {
                return true;
            }
            // Tiles are numbered row by row: with a width of 10, tile 23 is column 3, row 2. The
            // signed type lets column - 1 become -1 at the left edge, where an unsigned one would
            // wrap round to a huge number.
            const int64_t column = static_cast<int64_t>(current % width);
            const int64_t row = static_cast<int64_t>(current / width);
            for (int64_t dy = -1; dy <= 1; dy++) {
                for (int64_t dx = -1; dx <= 1; dx++) {
                    const int64_t x = column + dx;
                    const int64_t y = row + dy;
                    // Without this test a step left from column 0 would be numbered as the last
                    // tile of the previous row.
                    if (x < 0 || y < 0 || x >= width || y >= room_.height) {
                        continue;
                    }
                    const size_t next = static_cast<size_t>(y) * width + static_cast<size_t>(x);
                    // The centre of the nine needs no case of its own, because the current tile is
                    // already marked. A diagonal step looks at the tile it lands on, not at the
                    // two beside it.
                    if (!seen[next] && room_.tiles[next].type != TILE_TYPE_WALL) {
                        seen[next] = true;
                        open.push_back(next);
                    }
                }
            }
        }
        return false;
    }

  private:
    bool inside(Vector2f position) const {
        return position.x >= 0.0f && position.x < static_cast<float>(room_.width) &&
               position.y >= 0.0f && position.y < static_cast<float>(room_.height);
    }
    bool isWall(uint32_t column, uint32_t row) const {
        // The row is widened before the multiplication so that the product is not computed in 32
        // bits.
        return room_.tiles[static_cast<size_t>(row) * room_.width + column].type == TILE_TYPE_WALL;
    }
    // Needs a position inside the map; (3.7, 2.2) on a map 10 wide gives 2 × 10 + 3 = 23.
    size_t index(Vector2f position) const {
        return static_cast<size_t>(std::floor(position.y)) * room_.width +
               static_cast<size_t>(std::floor(position.x));
    }
    std::string size() const {
        return std::to_string(room_.width) + " x " + std::to_string(room_.height);
    }
    static std::string tile(uint32_t column, uint32_t row) {
        return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
    }

    // The tiles are a view, not a copy, so the room they come from has to outlive this object.
    DungeonCheck::Map room_;
};

class Checker {
  public:
    Checker(const TileMapDecoder& tileMaps, const std::string& dungeonName)
        : tileMaps_(tileMaps), dungeonName_(dungeonName) {}

    // Meant for one call per object, because the collected problems are moved out at the end.
    std::vector<DungeonProblem> run() {
        DungeonProblem failure;
        std::string message;
        std::unique_ptr<DungeonModel> dungeon =
            DungeonResourceLoaders::readDungeon(dungeonName_, failure, message);
        if (!dungeon) {
            // Without the dungeon file there is no list of rooms, so the reader's own failure is
            // the whole result.
            problems_.push_back(failure);
            return std::move(problems_);
        }
        // Has to run before the checks below, which look rooms up in rooms_ and consult
        // failedRooms_.
        loadRooms(*dungeon);
        checkDungeonFile(*dungeon);
        for (const LoadedRoom& room : rooms_) {
            checkRoom(*dungeon, room);
        }
        checkWayOut(*dungeon);
        return std::move(problems_);
    }

  private:
    struct LoadedRoom {
        std::string file;
        // Not null for a stored room: loadRooms adds a room only after it has been read.
        std::unique_ptr<DungeonRoomModel> model;
    };

    // The last value marks the problem as an error; loadRooms adds warnings to the list directly.
    void error(const std::string& file, const std::string& field, const std::string& reason) {
        problems_.push_back({file, field, reason, false});
    }

    // The result points into rooms_ and holds until the next room is added. At most one room
    // matches, since loadRooms leaves out a room whose name is taken.
    const LoadedRoom* roomNamed(Atom name) const {
        for (const LoadedRoom& room : rooms_) {
            if (room.model->name == name) {
                return &room;
            }
        }
        return nullptr;
    }

    void loadRooms(const DungeonModel& dungeon) {
        if (dungeon.roomFiles.empty()) {
            error(dungeonName_, "rooms", "the dungeon lists no rooms");
        }
        // Tested before any room is read, so an oversized list costs no loading. A count equal to
        // the limit is still accepted.
        if (dungeon.roomFiles.size() > DungeonCheck::MAX_ROOMS) {
            error(dungeonName_, "rooms",
                  std::to_string(dungeon.roomFiles.size()) + " rooms, more than the " +
                      std::to_string(DungeonCheck::MAX_ROOMS) + " a dungeon may hold");
            return;
        }
        std::set<std::string> listed;
        for (size_t index = 0; index < dungeon.roomFiles.size(); index++) {
            const std::string& file = dungeon.roomFiles[index];
            // A repeated file is skipped before it is read; otherwise it would be reported a
            // second time for its repeated room name.
            if (!listed.insert(file).second) {
                error(dungeonName_, indexed("rooms", index), "\"" + file + "\" is listed twice");
                continue;
            }
            DungeonProblem failure;
            std::string message;
            std::unique_ptr<DungeonRoomModel> room =
                DungeonResourceLoaders::readRoom(file, tileMaps_, failure, message);
            // The reader's failure is passed on as it is. Counting it lets checkArrival and
            // checkWayOut hold back errors that might only follow from this missing room.
            if (!room) {
                problems_.push_back(failure);
                failedRooms_++;
                continue;
            }
            // A rank beyond its range is an error of the content; an unmapped colour is a wall
            // the author may have meant.
            for (const std::string& adjusted : room->adjustedValues) {
                problems_.push_back({file, "", adjusted, false});
            }
            for (const std::string& warning : room->warnings) {
                problems_.push_back({file, "", warning, true});
            }
            // Exits and the start refer to rooms by name, so the first room keeps the name. The
            // later one is reported and left out of rooms_, and with that out of the checks that
            // follow.
            if (const LoadedRoom* earlier = roomNamed(room->name)) {
                error(file, "name",
                      "the room name \"" + std::string(room->name.c_str()) +
                          "\" is also the name of " + earlier->file);
                continue;
            }
            rooms_.push_back({file, std::move(room)});
        }
    }

    // A position in the room named `roomName`, as the dungeon file gives it.
    void checkArrival(const std::string& field, Atom roomName, Vector2f position) {
        const LoadedRoom* room = roomNamed(roomName);
        if (room == nullptr) {
            // Unless the room failed to load, which is reported already.
            if (failedRooms_ == 0) {
                error(dungeonName_, field + ".room",
                      "no room is named \"" + std::string(roomName ? roomName.c_str() : "") + "\"");
            }
            return;
        }
        // Arrivals get the strict test, walls included.
        const std::string problem = RoomMap(*room->model).placeProblem(position);
        if (!problem.empty()) {
            error(dungeonName_, field + ".position",
                  problem + " of room \"" + std::string(roomName.c_str()) + "\"");
        }
    }

    void checkDungeonFile(const DungeonModel& dungeon) {
        checkArrival("start", dungeon.startRoom, dungeon.startPosition);
        for (const DungeonExit& exit : dungeon.exits) {
            // The marker for completing the dungeon stands for no listed room, so such an exit has
            // no arrival place to test. The start gets no such exception.
            if (exit.room != DUNGEON_COMPLETE_ROOM) {
                checkArrival("exits." + std::string(exit.name.c_str()), exit.room, exit.position);
            }
        }
    }

    void checkCount(const std::string& file, const std::string& field, size_t count, size_t limit,
                    const char* what, const char* holder) {
        // A count equal to the limit passes: 200 enemies in a room are accepted, 201 are reported.
        if (count > limit) {
            error(file, field,
                  std::to_string(count) + " " + what + ", more than the " + std::to_string(limit) +
                      " " + holder + " may hold");
        }
    }

    void checkPlace(const std::string& file, const std::string& field, const RoomMap& map,
                    Vector2f position) {
        const std::string problem = map.placeProblem(position);
        if (!problem.empty()) {
            error(file, field, problem);
        }
    }

    void checkRoom(const DungeonModel& dungeon, const LoadedRoom& loaded) {
        const DungeonRoomModel& room = *loaded.model;
        const std::string& file = loaded.file;
        const RoomMap map(room);
        checkCount(file, "enemies", room.enemies.size(), DungeonCheck::MAX_ENEMIES_PER_ROOM,
                   "enemies", "a room");
        checkCount(file, "objects", room.objects.size(), DungeonCheck::MAX_OBJECTS_PER_ROOM,
                   "objects", "a room");
        checkCount(file, "exits", room.exits.size(), DungeonCheck::MAX_EXITS_PER_ROOM, "exits",
                   "a room");
        // checkCount only reports, so the limits are compared again here to decide whether to go
        // on.
        if (room.enemies.size() > DungeonCheck::MAX_ENEMIES_PER_ROOM ||
            room.objects.size() > DungeonCheck::MAX_OBJECTS_PER_ROOM ||
            room.exits.size() > DungeonCheck::MAX_EXITS_PER_ROOM) {
            return;  // one line for the room, not thousands
        }
        for (size_t index = 0; index < room.enemies.size(); index++) {
            const EnemySpawn& enemy = room.enemies[index];
            const std::string field = indexed("enemies", index);
            checkCount(file, field + ".inventory", enemy.inventory.size(),
                       DungeonCheck::MAX_INVENTORY_ITEMS, "items", "an enemy");
            checkCount(file, field + ".patrol_route", enemy.patrolRoute.size(),
                       DungeonCheck::MAX_PATROL_WAYPOINTS, "waypoints", "a patrol route");
            // Kept for the waypoints below, because a walk may begin only at a place to stand.
            const std::string startProblem = map.placeProblem(enemy.position);
            if (!startProblem.empty()) {
                error(file, field + ".start.position", startProblem);
            }
            // Each waypoint can cost a walk over the whole map, so a route beyond the limit is
            // left at the one error already added.
            if (enemy.patrolRoute.size() > DungeonCheck::MAX_PATROL_WAYPOINTS) {
                continue;
            }
            for (size_t waypoint = 0; waypoint < enemy.patrolRoute.size(); waypoint++) {
                // Gives names such as enemies[2].patrol_route[0].
                const std::string waypointField = field + indexed(".patrol_route", waypoint);
                const Vector2f target = enemy.patrolRoute[waypoint];
                // reachable needs two places to stand, so it runs only when this test and the one
                // of the start both passed; a bad start is then reported once and not again for
                // each waypoint. Measuring from the start is enough: steps work in both
                // directions, so waypoints that can all be reached from it can also reach each
                // other.
                const std::string problem = map.placeProblem(target);
                if (!problem.empty()) {
                    error(file, waypointField, problem);
                } else if (startProblem.empty() && !map.reachable(enemy.position, target)) {
                    error(file, waypointField,
                          point(target) + " cannot be reached from the enemy's start " +
                              point(enemy.position) + " without going through a wall");
                }
            }
        }
        for (size_t index = 0; index < room.objects.size(); index++) {
            const RoomObjectSpawn& object = room.objects[index];
            const std::string field = indexed("objects", index);
            // Doors are placed by a rectangle and the other objects by a point, so each is tested
            // on the field it uses.
            if (object.type == ROOM_OBJECT_DOOR) {
                const std::string problem = map.boundsProblem(object.bounds);
                if (!problem.empty()) {
                    error(file, field + ".bounds", problem);
                }
            } else {
                checkPlace(file, field + ".position", map, object.position);
            }
        }
        for (const RoomExitSpawn& exit : room.exits) {
            const std::string field = "exits." + std::string(exit.name.c_str());
            const std::string problem = map.boundsProblem(exit.bounds);
            if (!problem.empty()) {
                error(file, field + ".bounds", problem);
            }
            // The room gives an exit's name and area, the dungeon file its target; the two are
            // joined by name alone.
            if (dungeon.findExit(exit.name) == nullptr) {
                error(file, field,
                      "the dungeon " + dungeonName_ + " does not say where exit \"" +
                          std::string(exit.name.c_str()) + "\" leads");
            }
        }
    }

    // One walk over the rooms, backwards along the exits from the rooms holding an exit to the
    // end: a room it never reaches is a trap, from which no way leads on to the end however the
    // player goes. An exit of the start room that leads back into it is refused on its own: the
    // player would only ever arrive where they stand.
    void checkWayOut(const DungeonModel& dungeon) {
        // With a room missing from the graph, rooms whose way out runs through it would wrongly
        // look like traps.
        if (failedRooms_ != 0 || rooms_.empty()) {
            return;  // the rooms that failed to load are reported already
        }
        // Rooms are numbered by their place in rooms_, and ledFrom, leadsOut and open all use
        // these numbers. Names are unique after loadRooms, so no room is lost here.
        std::unordered_map<Atom, size_t> roomIndex;
        for (size_t index = 0; index < rooms_.size(); index++) {
            roomIndex.emplace(rooms_[index].model->name, index);
        }
        std::unordered_map<Atom, const DungeonExit*> exitTargets;
        for (const DungeonExit& exit : dungeon.exits) {
            // emplace keeps the first entry if a name is repeated.
            exitTargets.emplace(exit.name, &exit);
        }
        const auto start = roomIndex.find(dungeon.startRoom);
        // An unknown start room was already reported by checkArrival.
        if (start != roomIndex.end()) {
            for (const RoomExitSpawn& exit : rooms_[start->second].model->exits) {
                const auto target = exitTargets.find(exit.name);
                // Only the direct target counts here; a way back through another room is allowed.
                if (target != exitTargets.end() && target->second->room == dungeon.startRoom) {
                    error(dungeonName_, "exits." + std::string(exit.name.c_str()) + ".room",
                          "the start room's exit \"" + std::string(exit.name.c_str()) +
                              "\" leads back into the start room");
                }
            }
        }
        // Who leads into each room, and which rooms lead to the end.
        std::vector<std::vector<size_t>> ledFrom(rooms_.size());
        std::vector<bool> leadsOut(rooms_.size(), false);
        std::vector<size_t> open;
        for (size_t index = 0; index < rooms_.size(); index++) {
            for (const RoomExitSpawn& exit : rooms_[index].model->exits) {
                const auto target = exitTargets.find(exit.name);
                // An exit without a target adds no connection, so it cannot save its room from
                // counting as a trap.
                if (target == exitTargets.end()) {
                    continue;
                }
                if (target->second->room == DUNGEON_COMPLETE_ROOM) {
                    // A room with several exits to the end is still put on the list once.
                    if (!leadsOut[index]) {
                        leadsOut[index] = true;
                        open.push_back(index);
                    }
                } else if (const auto into = roomIndex.find(target->second->room);
                           into != roomIndex.end()) {
                    // Stored in reverse, under the room the exit leads into. Two exits to the same
                    // target list this room twice, which the leadsOut test below absorbs.
                    ledFrom[into->second].push_back(index);
                }
            }
        }
        // Suppose A leads to B, B to the end, and C and D only to each other. The walk starts with
        // B, finds A in ledFrom[B] and marks it, then stops; C and D stay unmarked and are both
        // reported. Marking also keeps circles of rooms from looping forever.
        while (!open.empty()) {
            const size_t room = open.back();
            open.pop_back();
            for (size_t from : ledFrom[room]) {
                if (!leadsOut[from]) {
                    leadsOut[from] = true;
                    open.push_back(from);
                }
            }
        }
        for (size_t index = 0; index < rooms_.size(); index++) {
            if (!leadsOut[index]) {
                error(rooms_[index].file, "exits",
                      "no way leads from room \"" + std::string(rooms_[index].model->name.c_str()) +
                          "\" to the dungeon's end, whichever exits the player takes");
            }
        }
    }

    // Both references must stay valid while the checker lives; check keeps it for a single
    // expression.
    const TileMapDecoder& tileMaps_;
    const std::string& dungeonName_;
    std::vector<LoadedRoom> rooms_;
    // Rooms whose file could not be read. Rooms dropped for a repeated file or name are not
    // counted.
    size_t failedRooms_ = 0;
    std::vector<DungeonProblem> problems_;
};

}  // namespace

std::vector<DungeonProblem> DungeonCheck::check(const TileMapDecoder& tileMaps,
                                                const std::string& dungeonName) {
    return Checker(tileMaps, dungeonName).run();
}

std::vector<std::string> DungeonCheck::errorLines(const std::vector<DungeonProblem>& problems) {
    std::vector<std::string> lines;
    for (const DungeonProblem& problem : problems) {
        // A dungeon with nothing but warnings therefore gives an empty list.
        if (!problem.warning) {
            lines.push_back(problem.line());
        }
    }
    return lines;
}

std::vector<std::string> DungeonCheck::checkDungeon(const TileMapDecoder& tileMaps,
                                                    const std::string& dungeonName) {
    return errorLines(check(tileMaps, dungeonName));
}

std::vector<std::string> DungeonCheck::checkDungeon(const std::filesystem::path& resourceFolder,
                                                    const TileMapDecoder& tileMaps,
                                                    const std::string& dungeonName) {
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path(error);
    // The form with an error code turns a folder that cannot be entered into a line of the result
    // instead of an exception.
    std::filesystem::current_path(resourceFolder, error);
    if (error) {
        return {resourceFolder.string() +
                ": the resource folder cannot be opened: " + error.message()};
    }
    // The lines are complete before the directory is switched back, because files are opened by
    // relative name during the check.
    std::vector<std::string> lines = checkDungeon(tileMaps, dungeonName);
    std::filesystem::current_path(previous, error);
    return lines;
}

std::string DungeonCheck::placeProblem(const Map& map, Vector2f position, bool standing) {
    // The lookups in RoomMap index the tiles by width and height without a range test, so a tile
    // count that does not match is refused first. The cast keeps the product from overflowing 32
    // bits.
    if (map.tiles.size() != static_cast<size_t>(map.width) * map.height) {
        return "the room has no map";
    }
    return RoomMap(map).placeProblem(position, standing);
}

bool DungeonCheck::reachesArea(const Map& map, Vector2f from, const Rect4f& area) {
    // An empty answer proves what the walk needs: a matching tile count, a width above zero and a
    // start on a floor tile.
    if (!placeProblem(map, from).empty()) {
        return false;
    }
    const uint32_t width = map.width;
    return RoomMap(map).reachableTile(from, [&area, width](size_t tile) {
        const float x = static_cast<float>(tile % width);
        const float y = static_cast<float>(tile / width);
        // Tile and area must share some surface; touching edges do not count. For an area from x =
        // 2 to 3, column 2 matches, but column 1 ends exactly at 2 and fails.
        return x < area.right && x + 1.0f > area.left && y < area.top && y + 1.0f > area.bottom;
    });
}
