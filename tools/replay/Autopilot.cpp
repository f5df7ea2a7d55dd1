#include "tools/replay/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "game/model/CompassDirection.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyAI.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/InventoryModel.h"
#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/RoomExitModel.h"
#include "game/screens/GameplaySimulation.h"
#include "input/InputController.h"

namespace {

// The way through the dungeon: in each room, the exit to take. The cellar landing is crossed
// twice, west to the grotto for the violet key and then east.
struct RouteStep {
    const char* room;
    const char* exit;
};
constexpr RouteStep ROUTE[] = {
    {"entry_hall", "entry_hall_east"},
    {"guard_corridor", "guard_corridor_east"},
    {"armory", "armory_stairs"},
    {"cellar_landing", "cellar_west"},
    {"fungus_grotto", "grotto_east"},
    {"cellar_landing", "cellar_east"},
    {"flooded_hall", "flooded_hall_east"},
    {"crossing", "crossing_stairs"},
    {"crypt_stairs", "crypt_stairs_north"},
    {"ossuary", "ossuary_east"},
    {"antechamber", "antechamber_north"},
    {"throne_room", "throne_room_exit"},
};

// How each class strikes: the distance from which its attack hits, and how far off its facing
// line the enemy may be.
struct Strike {
    float range;
    float lateralTolerance;
};
Strike strikeFor(int32_t playerClass) {
    switch (playerClass) {
        case PLAYER_CLASS_RANGER:
            return {5.0f, 0.3f};
        case PLAYER_CLASS_SPY:
            return {2.0f, 0.45f};
        case PLAYER_CLASS_DUELIST:
            return {2.3f, 0.55f};
        case PLAYER_CLASS_SPEEDSTER:
            return {3.0f, 0.35f};
        default:
            return {2.5f, 0.6f};
    }
}

Vector2f unitVector(CompassDirection direction) {
    constexpr float D = 0.70710678f;
    static const Vector2f UNITS[] = {{0, 1},  {D, D},   {1, 0},  {D, -D},
                                     {0, -1}, {-D, -D}, {-1, 0}, {-D, D}};
    return UNITS[static_cast<int>(direction) & 7];
}

float length(Vector2f v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool enemyAlive(const GameObjectModel& object) {
    if (object.type != GAME_OBJECT_TYPE_ENEMY || object.markedForRemoval) {
        return false;
    }
    return static_cast<const EnemyModel&>(object).health > 0;
}

}  // namespace

Autopilot::Autopilot(InputController& controller, const GameplaySimulation& simulation)
    : controller_(controller), simulation_(simulation) {
    const char* names[ACTION_COUNT] = {"left", "right", "down", "up", "attack", "special"};
    for (int i = 0; i < ACTION_COUNT; i++) {
        actions_[i] = Atom::fromString(names[i]);
    }
}

void Autopilot::hold(int action, bool down) {
    if (held_[action] == down) {
        return;
    }
    held_[action] = down;
    if (down) {
        controller_.triggerAction(actions_[action]);
    } else {
        controller_.releaseAction(actions_[action]);
    }
}

void Autopilot::releaseAll() {
    for (int i = 0; i < ACTION_COUNT; i++) {
        hold(i, false);
    }
}

void Autopilot::steer(Vector2f delta, float deadZone) {
    hold(LEFT, delta.x < -deadZone);
    hold(RIGHT, delta.x > deadZone);
    hold(DOWN, delta.y < -deadZone);
    hold(UP, delta.y > deadZone);
}

void Autopilot::act() {
    GameStateModel* model = simulation_.gameStateModel();
    PlayerModel* player = model->player;
    if (player == nullptr || simulation_.deathPending()) {
        // Input is ignored until the room restarts.
        if (!wasDead_) {
            wasDead_ = true;
            deaths_++;
        }
        releaseAll();
        return;
    }
    const DungeonRoomStateModel& room = *model->currentRoomState;
    if (wasDead_ || !(room.name == roomName_)) {
        enterRoom(room);
    }
    wasDead_ = false;
    stepsInRoom_++;
    if (stepsInRoom_ < waitSteps_) {
        releaseAll();
        return;
    }
    buildWalkableGrid(room, *player);

    // The player arrives with the speed it left the last room with: brake first, so it is not
    // carried straight back through the exit it arrives beside.
    if (stepsInRoom_ < 30 && length(player->velocity) > 0.01f) {
        hold(ATTACK, false);
        steer(-player->velocity, 0.0f);
        return;
    }

    Target target;
    if (!chooseTarget(room, *player, target)) {
        releaseAll();
        return;
    }
    if (sidestepSteps_ > 0) {
        sidestepSteps_--;
        hold(ATTACK, false);
        steer(sidestep_, 0.1f);
        return;
    }
    if (target.enemy) {
        fight(*player, target);
    } else if (target.object != nullptr && target.object->type == GAME_OBJECT_TYPE_ROOM_EXIT &&
               length(target.point - player->position) < 1.75f &&
               length(player->velocity) > 0.012f) {
        // Walk into exits slowly: the player keeps its speed in the next room, and some arrival
        // points lie right beside the exit leading back.
        releaseAll();
    } else {
        hold(ATTACK, false);
        walkTo(*player, target);
    }

    // A player that should move but stands still is stuck on a corner or a creature: step aside.
    bool moving = held_[LEFT] || held_[RIGHT] || held_[DOWN] || held_[UP];
    if (moving && length(player->position - lastPosition_) < 0.002f) {
        if (++stuckSteps_ > 30) {
            stuckSteps_ = 0;
            sidestepSteps_ = 40;
            Vector2f along = target.point - player->position;
            sidestep_ = (deaths_ + stepsInRoom_ / 64) % 2 == 0 ? Vector2f{-along.y, along.x}
                                                               : Vector2f{along.y, -along.x};
        }
    } else {
        stuckSteps_ = 0;
    }
    lastPosition_ = player->position;
}

void Autopilot::enterRoom(const DungeonRoomStateModel& room) {
    if (!(room.name == roomName_)) {
        // The next visit of this room on the route; a room the route left behind (the player
        // was carried back through an exit) continues with its last visit.
        size_t found = std::size(ROUTE);
        for (size_t i = 0; i < std::size(ROUTE); i++) {
            if (room.name == Atom::fromString(ROUTE[i].room) &&
                (found == std::size(ROUTE) || found < routePosition_)) {
                found = i;
            }
        }
        if (found < std::size(ROUTE)) {
            routePosition_ = found;
        }
        deaths_ = 0;
    }
    roomName_ = room.name;
    stepsInRoom_ = 0;
    // After a death the room is replayed from its start; waiting a different time each attempt
    // meets its enemies at other points of their patrols.
    waitSteps_ = deaths_ == 0 ? 0 : (deaths_ * 97) % 240;
    stuckSteps_ = 0;
    sidestepSteps_ = 0;
    releaseAll();
}

void Autopilot::buildWalkableGrid(const DungeonRoomStateModel& room, const PlayerModel& player) {
    width_ = room.width;
    height_ = room.height;
    walkableTiles_ = room.tiles;
    Atom exitName = Atom::fromString(ROUTE[routePosition_].exit);
    for (const auto& object : room.objects) {
        Rect4f bounds;
        if (object->type == GAME_OBJECT_TYPE_DUNGEON_DOOR && !object->markedForRemoval) {
            const auto& door = static_cast<const DungeonDoorModel&>(*object);
            if (player.inventory != nullptr &&
                player.inventory->hasKey(static_cast<uint32_t>(door.keyId))) {
                continue;
            }
            bounds = door.bounds;
        } else if (object->type == GAME_OBJECT_TYPE_ROOM_EXIT &&
                   !(static_cast<const RoomExitModel&>(*object).name == exitName)) {
            // Exits off the route are walls to the planner.
            bounds = static_cast<const RoomExitModel&>(*object).bounds;
        } else {
            continue;
        }
        int32_t left = std::max(0, static_cast<int32_t>(std::floor(bounds.left)));
        int32_t right =
            std::min(static_cast<int32_t>(width_), static_cast<int32_t>(std::ceil(bounds.right)));
        int32_t bottom = std::max(0, static_cast<int32_t>(std::floor(bounds.bottom)));
        int32_t top =
            std::min(static_cast<int32_t>(height_), static_cast<int32_t>(std::ceil(bounds.top)));
        for (int32_t y = bottom; y < top; y++) {
            for (int32_t x = left; x < right; x++) {
                walkableTiles_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)].type =
                    TILE_TYPE_WALL;
            }
        }
    }
}

int32_t Autopilot::tileIndexAt(Vector2f point) const {
    if (!(point.x >= 0.0f) || !(point.y >= 0.0f)) {
        return -1;
    }
    auto x = static_cast<uint32_t>(point.x);
    auto y = static_cast<uint32_t>(point.y);
    if (x >= width_ || y >= height_) {
        return -1;
    }
    return static_cast<int32_t>(y * width_ + x);
}

bool Autopilot::walkable(int32_t tileIndex) const {
    return tileIndex >= 0 && static_cast<size_t>(tileIndex) < walkableTiles_.size() &&
           walkableTiles_[static_cast<size_t>(tileIndex)].type != TILE_TYPE_WALL;
}

int32_t Autopilot::nearestWalkableTile(Vector2f point) const {
    int32_t best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (int dy = -2; dy <= 2; dy++) {
        for (int dx = -2; dx <= 2; dx++) {
            Vector2f probe{point.x + static_cast<float>(dx), point.y + static_cast<float>(dy)};
            int32_t index = tileIndexAt(probe);
            if (!walkable(index)) {
                continue;
            }
            Vector2f centre{std::floor(probe.x) + 0.5f, std::floor(probe.y) + 0.5f};
            float distance = length(centre - point);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = index;
            }
        }
    }
    return best;
}

bool Autopilot::planRoute(Vector2f from, Vector2f point, std::vector<int32_t>& route) const {
    int32_t start = nearestWalkableTile(from);
    int32_t goal = nearestWalkableTile(point);
    if (start < 0 || goal < 0) {
        return false;
    }
    if (start == goal) {
        route.clear();
        return true;
    }
    route = AIBestPathToDestination(start, goal, walkableTiles_, width_, height_);
    return !route.empty();
}

bool Autopilot::chooseTarget(const DungeonRoomStateModel& room, const PlayerModel& player,
                             Target& target) {
    std::vector<int32_t> route;
    // The nearest reachable object of `type` that `accept` takes, by walking distance.
    auto nearest = [&](GameObjectType type, auto position, auto accept) {
        const GameObjectModel* best = nullptr;
        size_t bestLength = std::numeric_limits<size_t>::max();
        for (const auto& object : room.objects) {
            if (object->type != type || object->markedForRemoval || !accept(*object)) {
                continue;
            }
            if (planRoute(player.position, position(*object), route) && route.size() < bestLength) {
                bestLength = route.size();
                best = object.get();
            }
        }
        if (best != nullptr) {
            target.object = best;
            target.point = position(*best);
        }
        return best != nullptr;
    };
    auto always = [](const GameObjectModel&) { return true; };
    auto keyPosition = [](const GameObjectModel& object) {
        return static_cast<const DungeonKeyModel&>(object).position;
    };
    auto gemPosition = [](const GameObjectModel& object) {
        return static_cast<const RankUpPowerupModel&>(object).position;
    };
    auto applePosition = [](const GameObjectModel& object) {
        return static_cast<const HealPowerupModel&>(object).position;
    };
    auto enemyPosition = [](const GameObjectModel& object) {
        return static_cast<const EnemyModel&>(object).position;
    };

    target = Target{};
    if (nearest(GAME_OBJECT_TYPE_DUNGEON_KEY, keyPosition, always) ||
        nearest(GAME_OBJECT_TYPE_RANK_UP_POWERUP, gemPosition, always)) {
        return true;
    }
    if (player.health * 5 <= player.maxHealth * 3 &&
        nearest(GAME_OBJECT_TYPE_HEAL_POWERUP, applePosition, always)) {
        return true;
    }
    // Only the enemies that carry keys have to fall; the others are fought when they stand in
    // the way (close by) and otherwise outrun. After deaths, other attempts take on the enemies
    // in other orders: the close ones first, or the key carriers first.
    Vector2f here = player.position;
    std::function<bool(const GameObjectModel&)> carriesKey = [](const GameObjectModel& object) {
        if (!enemyAlive(object)) {
            return false;
        }
        const auto& enemy = static_cast<const EnemyModel&>(object);
        if (enemy.enemyType == ENEMY_TYPE_FIRST_BOSS) {
            return true;
        }
        return enemy.inventory != nullptr &&
               std::any_of(
                   enemy.inventory->items.begin(), enemy.inventory->items.end(),
                   [](const InventoryItem& item) { return item.type == INVENTORY_ITEM_KEY; });
    };
    std::function<bool(const GameObjectModel&)> inTheWay = [here](const GameObjectModel& object) {
        return enemyAlive(object) &&
               length(static_cast<const EnemyModel&>(object).position - here) < 2.5f;
    };
    bool closeFirst = deaths_ % 2 == 0;
    if (nearest(GAME_OBJECT_TYPE_ENEMY, enemyPosition, closeFirst ? inTheWay : carriesKey) ||
        nearest(GAME_OBJECT_TYPE_ENEMY, enemyPosition, closeFirst ? carriesKey : inTheWay)) {
        target.enemy = true;
        return true;
    }
    if (player.health < player.maxHealth &&
        nearest(GAME_OBJECT_TYPE_HEAL_POWERUP, applePosition, always)) {
        return true;
    }
    Atom exitName = Atom::fromString(ROUTE[routePosition_].exit);
    for (const auto& object : room.objects) {
        if (object->type == GAME_OBJECT_TYPE_ROOM_EXIT &&
            static_cast<const RoomExitModel&>(*object).name == exitName) {
            const Rect4f& bounds = static_cast<const RoomExitModel&>(*object).bounds;
            target.object = object.get();
            target.point = {(bounds.left + bounds.right) * 0.5f,
                            (bounds.bottom + bounds.top) * 0.5f};
            return true;
        }
    }
    return false;
}

void Autopilot::walkTo(const PlayerModel& player, const Target& target) {
    if (!planRoute(player.position, target.point, route_) || route_.empty()) {
        steer(target.point - player.position, 0.05f);
        return;
    }
    auto tileCentre = [this](int32_t index) {
        return Vector2f{static_cast<float>(static_cast<uint32_t>(index) % width_) + 0.5f,
                        static_cast<float>(static_cast<uint32_t>(index) / width_) + 0.5f};
    };
    steer(tileCentre(route_.front()) - player.position, 0.12f);
}

void Autopilot::fight(const PlayerModel& player, const Target& target) {
    Vector2f delta = target.point - player.position;
    float distance = length(delta);
    Strike strike = strikeFor(player.playerClass);
    if (player.playerClass == PLAYER_CLASS_SPY) {
        // Sneak up: a stab from stealth hurts five times as much.
        const auto& spy = static_cast<const PlayerSpyModel&>(player);
        hold(SPECIAL, !held_[SPECIAL] && !spy.stealthed && spy.exposedTimer == 0 &&
                          spy.attackTimer == 0 && distance > strike.range);
    }
    if (distance > strike.range + 1.0f) {
        hold(ATTACK, false);
        walkTo(player, target);
        return;
    }
    CompassDirection direction = compassDirectionFromVector(delta);
    Vector2f along = unitVector(direction);
    float lateral = delta.x * along.y - delta.y * along.x;
    if (std::fabs(lateral) > strike.lateralTolerance && distance > 1.0f) {
        // Line up first: shots and dashes fly along the facing.
        hold(ATTACK, false);
        Vector2f across{along.y * lateral, -along.x * lateral};
        steer(across, 0.0f);
        return;
    }
    // Face the enemy (moving toward it) and strike once facing it.
    steer(along, 0.1f);
    if (player.playerClass == PLAYER_CLASS_DUELIST) {
        // Block while facing the enemy; let go to turn toward it again.
        const auto& duelist = static_cast<const PlayerDuelistModel&>(player);
        hold(SPECIAL, !(duelist.blocking && duelist.facing != direction) && distance < 3.5f &&
                          !(held_[SPECIAL] && !duelist.blocking));
    }
    bool ready = player.facing == direction && distance <= strike.range;
    hold(ATTACK, ready && !held_[ATTACK]);
}
