/*
 * Reads a dungeon's list and room files into a DungeonPlan and proves that the dungeon can be
 * played to its end. load fills the plan by way of parseList and RoomFile::parse; check then
 * compares the rooms with each other, simulates a player walking through them and finally calls
 * checkWayOut. Each stage of check starts only if the ones before it found nothing, because the
 * later ones index by names and markers without testing them. Problems are appended to one vector
 * from the caller, and load, parseList and check judge success by whether it grew during their own
 * call.
 */
#include "tools/content/DungeonPlan.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tools/content/RoomText.h"

namespace {

// Room files are small; anything larger is not one.
constexpr std::uintmax_t kLargestFile = 1 << 20;
// How far every enemy stands from an arriving player, in tiles, and how far an arriving player
// stays from every exit of its room (its radius and half a tile).
constexpr float kArrivalSafeDistance = 6.0f;
constexpr float kArrivalReach = 0.4375f + 0.5f;

// The file's text, or why it cannot be had in `why`.
bool readFile(const std::string& path, std::string& text, std::string& why) {
    std::error_code error;
    // The overload with an error code does not throw; a missing path and a folder both end here.
    if (!std::filesystem::is_regular_file(path, error)) {
        why = "no room file " + path;
        return false;
    }
    // file_size must run before error is read, and || keeps that order. A file of exactly 1 << 20
    // bytes still passes.
    if (std::filesystem::file_size(path, error) > kLargestFile || error) {
        why = "the room file " + path + " is larger than 1 MiB, the most a room file may hold";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string quoted(char c) {
    return std::string("'") + c + "'";
}

// One room during the walk through the dungeon.
struct RoomWalk {
    std::vector<std::pair<int, int>> entries;
    std::vector<bool> doorOpen;  // by index into the room's objects
    // One set serves both kinds by shifting the enemies: in a room with 3 objects, enemy 1 has the
    // id 4.
    std::set<size_t> taken;      // keys (object index) and enemies (object count + index) looted
    std::vector<bool> seen;
};

// The tiles reachable from the room's entries by steps between edge neighbours, not entering
// closed doors nor walking on through exit tiles.
void flood(const RoomFile& room, RoomWalk& walk) {
    int width = room.width();
    walk.seen.assign(static_cast<size_t>(width * room.height()), false);
    std::map<char, bool> shut;  // door markers, closed or not; exits walk no further
    std::set<char> exits;
    for (size_t i = 0; i < room.objects.size(); ++i) {
        if (room.objects[i].door) {
            shut[room.objects[i].marker] = !walk.doorOpen[i];
        }
    }
    for (const ExitLine& exit : room.exits) {
        exits.insert(exit.marker);
    }
    std::vector<std::pair<int, int>> stack = walk.entries;
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        // Neighbours are pushed untested, even x = -1, so the wall test has to come before the
        // index into seen. A tile may lie on the stack several times; the seen test drops the
        // repeats and ends the loop.
        if (room.wallAt(x, y) || walk.seen[static_cast<size_t>(y * width + x)]) {
            continue;
        }
        char c = room.at(x, y);
        if (auto door = shut.find(c); door != shut.end() && door->second) {
            continue;
        }
        walk.seen[static_cast<size_t>(y * width + x)] = true;
        if (exits.count(c)) {
            continue;
        }
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            stack.emplace_back(x + dx, y + dy);
        }
    }
}

bool seenAt(const RoomFile& room, const RoomWalk& walk, int x, int y) {
    // Callers pass neighbours of a tile without testing them, so here too the wall test guards the
    // index.
    return !room.wallAt(x, y) && walk.seen[static_cast<size_t>(y * room.width() + x)];
}

}  // namespace

// Collects the names in list order, which matters because the first room is the start. Reading
// goes on after a bad line, so one run reports all of them.
bool DungeonPlan::parseList(const std::string& file, std::string_view text,
                            std::vector<std::string>& names, std::vector<RoomProblem>& problems) {
    size_t before = problems.size();
    std::set<std::string> listed;
    int number = 0;
    for (const std::string& line : RoomText::lines(text)) {
        // Counts blank and comment lines too, so that the number matches the file as an editor
        // shows it.
        ++number;
        std::vector<std::string> words = RoomText::words(line);
        if (words.empty() || words[0][0] == '#') {
            continue;
        }
        if (words.size() != 2 || words[0] != "room" || !RoomText::isName(words[1])) {
            problems.push_back({file, number, "a line of the list is: room NAME"});
        } else if (!listed.insert(words[1]).second) {
            problems.push_back({file, number, "room " + words[1] + " is listed twice"});
        } else {
            names.push_back(words[1]);
        }
    }
    // Only said when no line was bad; otherwise the bad lines already explain why there are no
    // names.
    if (names.empty() && problems.size() == before) {
        problems.push_back({file, 1, "the dungeon lists no rooms"});
    }
    return problems.size() == before;
}

bool DungeonPlan::load(const std::string& folder, DungeonPlan& plan,
                       std::vector<RoomProblem>& problems) {
    size_t before = problems.size();
    plan = DungeonPlan{};
    plan.listFile = folder + "/dungeon.txt";
    std::string text;
    std::string why;
    if (!readFile(plan.listFile, text, why)) {
        problems.push_back({plan.listFile, 0, "cannot be read"});
        return false;
    }
    std::vector<std::string> names;
    if (!parseList(plan.listFile, text, names, problems)) {
        return false;
    }
    std::set<std::string> listed(names.begin(), names.end());
    int number = 0;
    // Goes through the list a second time to have the line number at hand when a room's file
    // cannot be read. parseList has accepted the text, so a line of two words starting with "room"
    // holds a valid name.
    for (const std::string& line : RoomText::lines(text)) {
        ++number;
        std::vector<std::string> words = RoomText::words(line);
        if (words.size() != 2 || words[0] != "room") {
            continue;
        }
        std::string path = folder + "/" + words[1] + ".room";
        if (!readFile(path, text, why)) {
            problems.push_back({plan.listFile, number, why});
            // Moves on to the next room, so that one run reports the problems of all files. The
            // plan is then incomplete, but load returns false.
            continue;
        }
        RoomFile room;
        RoomFile::parse(path, text, room, problems);
        plan.rooms.push_back(std::move(room));
    }
    std::error_code error;
    // The opposite direction: a room file in the folder that the list does not name also fails the
    // load. If the folder cannot be opened, the error code makes the loop empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.ends_with(".room") && !listed.count(RoomText::roomNameOf(name))) {
            problems.push_back(
                {entry.path().string(), 1, "this room is not listed in " + plan.listFile});
        }
    }
    return problems.size() == before;
}

// The pointer leads into rooms and holds only as long as that vector is not changed. Null when no
// room has the name.
const RoomFile* DungeonPlan::roomNamed(const std::string& name) const {
    for (const RoomFile& room : rooms) {
        if (room.name == name) {
            return &room;
        }
    }
    return nullptr;
}

bool DungeonPlan::check(std::vector<RoomProblem>& problems) const {
    size_t before = problems.size();
    if (rooms.empty()) {
        problems.push_back({listFile, 1, "the dungeon lists no rooms"});
        return false;
    }
    auto problem = [&](const RoomFile& room, int line, const std::string& message) {
        problems.push_back({room.file, line, message});
    };

    // Where the player appears: clear of the room's exits and away from its enemies.
    auto checkArrival = [&](const RoomFile& from, int line, const RoomFile& room, char digit,
                            const std::string& by) {
        float x = 0, y = 0;
        if (!room.centreOf(digit, x, y)) {
            problem(from, line,
                    by + " arrives at point " + quoted(digit) + " of room " + room.name +
                        ", which has no such point");
            return;
        }
        for (const EnemyLine& enemy : room.enemies) {
            float ex = 0, ey = 0;
            // Measured from centre to centre; a distance of exactly 6 is far enough.
            if (room.centreOf(enemy.marker, ex, ey) &&
                std::hypot(ex - x, ey - y) < kArrivalSafeDistance) {
                problem(from, line,
                        by + " arrives in " + room.name + " within " +
                            std::to_string(static_cast<int>(kArrivalSafeDistance)) +
                            " tiles of enemy " + quoted(enemy.marker) + " (" + room.file + ":" +
                            std::to_string(enemy.line) + ")");
            }
        }
        for (const ExitLine& exit : room.exits) {
            for (auto [tx, ty] : room.tilesOf(exit.marker)) {
                // Tests whether a square of kArrivalReach around the player overlaps the exit's
                // tile. For a player at x = 5.5 it ends at 6.4375: an exit tile at x = 6 on the
                // same row is too near, one at x = 7 is not. Tiles touching only at a corner count
                // as well.
                if (x + kArrivalReach > static_cast<float>(tx) &&
                    x - kArrivalReach < static_cast<float>(tx + 1) &&
                    y + kArrivalReach > static_cast<float>(ty) &&
                    y - kArrivalReach < static_cast<float>(ty + 1)) {
                    problem(from, line,
                            by + " arrives in " + room.name + " beside its exit " + exit.name);
                    // Leaves only the loop over tiles, so an exit of several tiles is reported
                    // once and the next exit is still tested.
                    break;
                }
            }
        }
    };

    std::map<std::string, const RoomFile*> byName;
    std::map<std::string, std::pair<const RoomFile*, int>> exitNames;
    // Key ids found anywhere in the dungeon, without counting them. This catches a door whose key
    // does not exist; too few keys, or keys out of reach, only show in the walk below.
    std::set<int> keysHeld;
    const ExitLine* completing = nullptr;
    int completingCount = 0;
    for (const RoomFile& room : rooms) {
        if (!byName.emplace(room.name, &room).second) {
            problem(room, 1, "a second room named " + room.name);
        }
        for (const EnemyLine& enemy : room.enemies) {
            for (const CarriedItem& item : enemy.inventory) {
                if (item.key) {
                    keysHeld.insert(item.value);
                }
            }
        }
        for (const ObjectLine& object : room.objects) {
            if (!object.door) {
                keysHeld.insert(object.keyId);
            }
        }
    }
    checkArrival(rooms[0], 1, rooms[0], '1', "the dungeon's start");
    for (const RoomFile& room : rooms) {
        for (const ExitLine& exit : room.exits) {
            // emplace leaves an existing entry alone, so `known` is the first use of the name and
            // the message can point to it.
            auto [known, added] = exitNames.emplace(exit.name, std::pair{&room, exit.line});
            if (!added) {
                problem(room, exit.line,
                        "exit name " + exit.name + " is already used at " +
                            known->second.first->file + ":" + std::to_string(known->second.second));
            }
            if (exit.target.empty()) {
                completing = &exit;
                completingCount++;
                continue;
            }
            // Compares addresses, so this concerns the first room only; another room may have an
            // exit into itself.
            if (&room == &rooms[0] && exit.target == room.name) {
                problem(room, exit.line,
                        "exit " + exit.name +
                            " of the start room leads back into the start room: it must lead out");
                continue;
            }
            auto target = byName.find(exit.target);
            if (target == byName.end()) {
                problem(room, exit.line,
                        "exit " + exit.name + " leads to room " + exit.target +
                            ", which does not exist");
            } else {
                checkArrival(room, exit.line, *target->second, exit.arrival, "exit " + exit.name);
            }
        }
        for (const ObjectLine& object : room.objects) {
            if (object.door && !keysHeld.count(object.keyId)) {
                problem(room, object.line,
                        "no enemy or floor holds a " + RoomText::keyColourName(object.keyId) +
                            " key for door " + quoted(object.marker));
            }
        }
    }
    if (completingCount != 1) {
        problems.push_back(
            {listFile, 1,
             "the dungeon needs one exit to the end, not " + std::to_string(completingCount)});
    }
    // The walk below must not run on a faulty plan: indexOf[exit.target] would silently make an
    // entry with index 0 for an unknown room, and tilesOf(exit.arrival)[0] would read from an
    // empty list for a missing point.
    if (problems.size() != before) {
        return false;
    }

    // Walk the dungeon as a player would: take the keys lying on reached floor or carried by
    // reached enemies, open doors beside reached floor with them, follow exits, until nothing
    // changes.
    std::vector<RoomWalk> walks(rooms.size());
    std::map<std::string, size_t> indexOf;
    for (size_t i = 0; i < rooms.size(); ++i) {
        indexOf[rooms[i].name] = i;
        walks[i].doorOpen.assign(rooms[i].objects.size(), false);
    }
    walks[0].entries = rooms[0].tilesOf('1');
    // A multiset, since keys are used up: two keys with the same id open two doors. It belongs to
    // the player and not to a room, so a key found in one room opens a door in another.
    std::multiset<int> keys;
    bool completed = false;
    // Repeats until a whole round adds nothing. It must end, because a round counts as a change
    // only for a new entry, new loot or a newly opened door, and there is a limited number of
    // each.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t r = 0; r < rooms.size(); ++r) {
            const RoomFile& room = rooms[r];
            RoomWalk& walk = walks[r];
            if (walk.entries.empty()) {
                continue;
            }
            // Filled anew each round, as entries or open doors may have been added since the last
            // one.
            flood(room, walk);
            for (const ExitLine& exit : room.exits) {
                auto tiles = room.tilesOf(exit.marker);
                // One reached tile is enough to use an exit of several tiles.
                bool used = std::any_of(tiles.begin(), tiles.end(), [&](auto tile) {
                    return seenAt(room, walk, tile.first, tile.second);
                });
                if (!used) {
                    continue;
                }
                if (exit.target.empty()) {
                    completed = true;
                    continue;
                }
                RoomWalk& next = walks[indexOf[exit.target]];
                auto arrival = rooms[indexOf[exit.target]].tilesOf(exit.arrival)[0];
                // Without this test, an exit in reach would add the same entry every round and the
                // loop would not end.
                if (std::find(next.entries.begin(), next.entries.end(), arrival) ==
                    next.entries.end()) {
                    next.entries.push_back(arrival);
                    changed = true;
                }
            }
            for (size_t i = 0; i < room.objects.size(); ++i) {
                const ObjectLine& key = room.objects[i];
                if (key.door || walk.taken.count(i)) {
                    continue;
                }
                auto tile = room.tilesOf(key.marker)[0];
                if (seenAt(room, walk, tile.first, tile.second)) {
                    walk.taken.insert(i);
                    keys.insert(key.keyId);
                    changed = true;
                }
            }
            for (size_t i = 0; i < room.enemies.size(); ++i) {
                size_t id = room.objects.size() + i;
                auto tile = room.tilesOf(room.enemies[i].marker)[0];
                if (walk.taken.count(id) || !seenAt(room, walk, tile.first, tile.second)) {
                    continue;
                }
                walk.taken.insert(id);
                for (const CarriedItem& item : room.enemies[i].inventory) {
                    if (item.key) {
                        keys.insert(item.value);
                        // Set only for a key: an enemy carrying none is marked as taken but opens
                        // nothing new, so it needs no further round.
                        changed = true;
                    }
                }
            }
            // A closed door beside reached floor opens with a matching key.
            for (size_t i = 0; i < room.objects.size(); ++i) {
                const ObjectLine& door = room.objects[i];
                auto key = keys.find(door.keyId);
                if (!door.door || walk.doorOpen[i] || key == keys.end()) {
                    continue;
                }
                // All eight neighbours count, diagonal ones too, though flood itself only steps
                // across edges. The comparison with the door's own marker keeps its own tiles from
                // counting as floor beside it.
                bool beside = false;
                for (auto [x, y] : room.tilesOf(door.marker)) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            beside = beside || (seenAt(room, walk, x + dx, y + dy) &&
                                                room.at(x + dx, y + dy) != door.marker);
                        }
                    }
                }
                if (beside) {
                    // Erasing by iterator removes a single key. Erasing by value would take every
                    // key with that id, so two equal keys would open only one door.
                    keys.erase(key);
                    walk.doorOpen[i] = true;
                    // seen still shows the room with this door closed, so what lies behind it is
                    // only found by the flood of the next round.
                    changed = true;
                }
            }
        }
    }
    for (size_t r = 0; r < rooms.size(); ++r) {
        const RoomFile& room = rooms[r];
        if (walks[r].entries.empty()) {
            problem(room, 1, "no way leads into this room from the dungeon's start");
            // A room never entered has all its doors closed; reporting those as well would only
            // repeat the cause.
            continue;
        }
        for (size_t i = 0; i < room.objects.size(); ++i) {
            const ObjectLine& door = room.objects[i];
            // Doors take keys in the order the walk meets them. With one key and two doors in
            // reach that fit it, the first opens and the second is reported here.
            if (door.door && !walks[r].doorOpen[i]) {
                problem(room, door.line,
                        "door " + quoted(door.marker) + " never opens: its " +
                            RoomText::keyColourName(door.keyId) +
                            " key is only found beyond it (or is used up by other doors first)");
            }
        }
    }
    if (problems.size() == before) {
        checkWayOut(problems);
    }
    // Reached when all rooms are entered and all doors open, yet the exit to the end lies where no
    // floor leads, for example behind walls.
    if (!completed && problems.size() == before) {
        for (const RoomFile& room : rooms) {
            for (const ExitLine& exit : room.exits) {
                // completing points into rooms, so comparing addresses finds the room and with it
                // the file to name. The count above has made sure that there is exactly one such
                // exit.
                if (&exit == completing) {
                    problem(room, exit.line, "the way out can never be reached");
                }
            }
        }
    }
    return problems.size() == before;
}

// Looks at exits alone, without doors or keys. The walk in check cannot find these traps, since it
// follows all exits at once and never has to come back. Example: A leads to the end and to B, B
// leads to C, C leads to B. Only A is marked, so B and C are reported.
void DungeonPlan::checkWayOut(std::vector<RoomProblem>& problems) const {
    // Backwards along the exits from the rooms with an exit to the end, once over every exit.
    std::map<std::string, size_t> indexOf;
    for (size_t i = 0; i < rooms.size(); ++i) {
        indexOf.emplace(rooms[i].name, i);
    }
    // For each room, the rooms with an exit into it. Two exits between the same rooms give a
    // repeated entry, which does no harm because leadsOut is tested before a room is put on the
    // stack.
    std::vector<std::vector<size_t>> ledFrom(rooms.size());
    std::vector<bool> leadsOut(rooms.size(), false);
    std::vector<size_t> open;
    for (size_t i = 0; i < rooms.size(); ++i) {
        for (const ExitLine& exit : rooms[i].exits) {
            if (exit.target.empty()) {
                // Marking and pushing go together, so a room enters the stack at most once, even
                // with several exits to the end.
                if (!leadsOut[i]) {
                    leadsOut[i] = true;
                    open.push_back(i);
                }
            } else if (auto target = indexOf.find(exit.target); target != indexOf.end()) {
                ledFrom[target->second].push_back(i);
            }
        }
    }
    while (!open.empty()) {
        size_t room = open.back();
        open.pop_back();
        for (size_t from : ledFrom[room]) {
            if (!leadsOut[from]) {
                leadsOut[from] = true;
                open.push_back(from);
            }
        }
    }
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (!leadsOut[i]) {
            problems.push_back({rooms[i].file, 1,
                                "no way leads from this room to the dungeon's end: its exits "
                                "lead only into rooms that never lead there"});
        }
    }
}
