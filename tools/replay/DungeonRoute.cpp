/*
 * Nests two searches: a flood fill over the tiles of one room finds which exits can be walked to,
 * and a breadth-first search over rooms uses those exits as its edges. Every room queued after the
 * first carries the exit of the player's own room that its path began with, so the answer is at
 * hand once a room worth visiting comes off the queue. Doors are judged by the keys the player
 * holds at the call, so the answer can go stale when the inventory or the rooms change.
 */
#include "tools/replay/DungeonRoute.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <unordered_map>
#include <vector>

#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/InventoryModel.h"
#include "game/model/RoomExitModel.h"

namespace {

struct Tile {
    int32_t x, y;
};

// Tests the tile's centre, strictly: a rectangle from x 2 to 4 takes in columns 2 and 3 (centres
// 2.5 and 3.5) but not 4.
bool inside(const Rect4f& r, int32_t x, int32_t y) {
    return static_cast<float>(x) + 0.5f > r.left && static_cast<float>(x) + 0.5f < r.right &&
           static_cast<float>(y) + 0.5f > r.bottom && static_cast<float>(y) + 0.5f < r.top;
}

// Floors rather than truncates, so -0.3 gives tile -1, which counts as outside the room, and not
// tile 0.
Tile tileOf(Vector2f p) {
    return {static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y))};
}

// What the player can reach in one room from one tile: floor, through the doors its keys open,
// up to the exits.
class RoomReach {
  public:
    // Runs the whole flood fill at construction; reached() afterwards only looks up the result.
    RoomReach(const DungeonRoomStateModel& room, const PlayerModel& player, Tile from)
        : room_(room), seen_(room.tiles.size(), false) {
        std::vector<Rect4f> blocked;
        std::vector<Rect4f> exits;
        for (const auto& object : room.objects) {
            if (object->markedForRemoval) {
                continue;
            }
            if (object->type == GAME_OBJECT_TYPE_DUNGEON_DOOR) {
                const auto& door = static_cast<const DungeonDoorModel&>(*object);
                if (player.inventory == nullptr ||
                    !player.inventory->hasKey(static_cast<uint32_t>(door.keyId))) {
                    blocked.push_back(door.bounds);
                }
            } else if (object->type == GAME_OBJECT_TYPE_ROOM_EXIT) {
                exits.push_back(static_cast<const RoomExitModel&>(*object).bounds);
            }
        }
        std::vector<Tile> stack = {from};
        while (!stack.empty()) {
            Tile t = stack.back();
            stack.pop_back();
            // The floor test has to come first, since it also checks the bounds that indexing
            // seen_ relies on. Tiles are marked when popped, so one may wait on the stack several
            // times and is dropped here after its first visit.
            if (!floor(t) || seen_[index(t)] ||
                std::any_of(blocked.begin(), blocked.end(),
                            [&](const Rect4f& r) { return inside(r, t.x, t.y); })) {
                continue;
            }
            seen_[index(t)] = true;
            // An exit tile counts as reached but is not walked across, so floor that lies only
            // behind an exit stays unreached.
            if (std::any_of(exits.begin(), exits.end(),
                            [&](const Rect4f& r) { return inside(r, t.x, t.y); })) {
                continue;
            }
            for (Tile next :
                 {Tile{t.x + 1, t.y}, Tile{t.x - 1, t.y}, Tile{t.x, t.y + 1}, Tile{t.x, t.y - 1}}) {
                stack.push_back(next);
            }
        }
    }

    bool reached(Tile t) const { return floor(t) && seen_[index(t)]; }
    // True as soon as one tile with its centre inside the rectangle was reached; a rectangle that
    // covers no tile centre is never reached.
    bool reached(const Rect4f& r) const {
        for (auto y = static_cast<int32_t>(std::floor(r.bottom)); static_cast<float>(y) < r.top;
             y++) {
            for (auto x = static_cast<int32_t>(std::floor(r.left)); static_cast<float>(x) < r.right;
                 x++) {
                if (inside(r, x, y) && reached(Tile{x, y})) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    bool floor(Tile t) const {
        return t.x >= 0 && t.y >= 0 && t.x < static_cast<int32_t>(room_.width) &&
               t.y < static_cast<int32_t>(room_.height) &&
               room_.tiles[index(t)].type != TILE_TYPE_WALL;
    }
    // Row by row: in a room 10 wide, tile (3, 2) is at 2 * 10 + 3 = 23. The tile must be within
    // the room, as a negative coordinate would turn into a huge index.
    size_t index(Tile t) const {
        return static_cast<size_t>(t.y) * room_.width + static_cast<size_t>(t.x);
    }

    const DungeonRoomStateModel& room_;
    std::vector<bool> seen_;
};

// Whether the room, reached as `reach` says, holds a key on its floor or on a living enemy.
bool offersKey(const DungeonRoomStateModel& room, const RoomReach& reach) {
    for (const auto& object : room.objects) {
        if (object->markedForRemoval) {
            continue;
        }
        if (object->type == GAME_OBJECT_TYPE_DUNGEON_KEY &&
            reach.reached(tileOf(static_cast<const DungeonKeyModel&>(*object).position))) {
            return true;
        }
        if (object->type == GAME_OBJECT_TYPE_ENEMY) {
            const auto& enemy = static_cast<const EnemyModel&>(*object);
            // A carrier counts only while it is alive and its own tile was reached from the
            // arrival tile.
            if (enemy.health > 0 && enemy.inventory != nullptr &&
                reach.reached(tileOf(enemy.position)) &&
                std::any_of(enemy.inventory->items.begin(), enemy.inventory->items.end(),
                            [](const InventoryItem& i) { return i.type == INVENTORY_ITEM_KEY; })) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Atom DungeonRoute::nextExit(const GameStateModel& game, const PlayerModel& player,
                            const std::unordered_set<Atom>& entered) {
    if (game.currentRoomState == nullptr || game.dungeon == nullptr) {
        return {};
    }
    // Exits name their target room, while the search works with positions in roomStates.
    std::unordered_map<Atom, size_t> roomIndex;
    for (size_t i = 0; i < game.roomStates.size(); i++) {
        roomIndex[game.roomStates[i]->name] = i;
    }
    // Breadth first over (room, arrival tile), each remembering the first exit taken from the
    // player's room on the way to it.
    struct Node {
        size_t room;
        Tile from;
        Atom firstExit;
    };
    std::deque<Node> open = {{game.currentRoomIndex, tileOf(player.position), Atom()}};
    // Keyed by room and arrival tile, not by room alone: a closed door can split a room, so
    // entering from another side may reach other exits and keys.
    std::set<std::pair<size_t, std::pair<int32_t, int32_t>>> queued = {
        {game.currentRoomIndex, {open.front().from.x, open.front().from.y}}};
    Atom toTheEnd;
    while (!open.empty()) {
        Node node = open.front();
        open.pop_front();
        const DungeonRoomStateModel& room = *game.roomStates[node.room];
        RoomReach reach(room, player, node.from);
        // The starting node has no first exit, so it never answers for the player's room. That
        // room can still be the answer when the search re-enters it at another tile from which a
        // key is reachable. Testing as nodes leave the queue makes the room fewest exits away win.
        if (node.firstExit && (!entered.count(room.name) || offersKey(room, reach))) {
            return node.firstExit;
        }
        for (const auto& object : room.objects) {
            if (object->type != GAME_OBJECT_TYPE_ROOM_EXIT) {
                continue;
            }
            const auto& exit = static_cast<const RoomExitModel&>(*object);
            const DungeonExit* target = game.dungeon->findExit(exit.name);
            if (target == nullptr || !reach.reached(exit.bounds)) {
                continue;
            }
            // If "east" leads to room B and B's "north" leads to C, the node for C still carries
            // "east", the exit to take now.
            Atom first = node.firstExit ? node.firstExit : exit.name;
            // The end is only noted and the search goes on, so a room that still offers something
            // wins even when it is farther away. The first way found is kept, being the shortest.
            if (target->room == DUNGEON_COMPLETE_ROOM) {
                if (!toTheEnd) {
                    toTheEnd = first;
                }
                continue;
            }
            auto next = roomIndex.find(target->room);
            if (next == roomIndex.end()) {
                continue;
            }
            Tile arrival = tileOf(target->position);
            // Inserting while queueing, not while visiting, keeps two exits to the same arrival
            // tile from adding it twice.
            if (queued.insert({next->second, {arrival.x, arrival.y}}).second) {
                open.push_back({next->second, arrival, first});
            }
        }
    }
    // Empty if the search met neither a room with something to offer nor a way to the end.
    return toTheEnd;
}
