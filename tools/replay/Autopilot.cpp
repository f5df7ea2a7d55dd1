/*
 * Plays the game through six input actions, counting each act() call as one step. When the current
 * plan has run out, act() maps the room's tiles, measures the walks from the player, picks a
 * target, spreads distances out from it and checks for progress; then it tries candidate plans in
 * a RoomRollout and keeps the best. That order matters, as the later stages read what the earlier
 * ones left in the members. On each step follow() holds the actions the plan asks for. enterRoom()
 * resets this state in a new room and after a death.
 */
#include "tools/replay/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>

#include "game/model/CompassDirection.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/EnemyModel.h"
#include "game/model/EnemyWardenModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/InventoryModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/SwordSwingModel.h"
#include "input/InputController.h"
#include "tools/replay/DungeonRoute.h"
#include "tools/replay/RoomRollout.h"

namespace {

// Looking ahead: how many steps a plan is tried for, when it turns (LATER_STEP), and how often a
// new plan is made; calm rooms are looked at less far and less often.
constexpr uint32_t FIGHT_HORIZON = 40;
constexpr uint32_t CALM_HORIZON = 24;
// Both replan intervals are shorter than this, so a plan's turn only counts in the look-ahead; the
// pilot turns for real when a later plan says so.
constexpr uint32_t LATER_STEP = 14;
constexpr uint32_t FIGHT_REPLAN = 6;
constexpr uint32_t CALM_REPLAN = 8;
// Steps without coming a tile nearer a goal after which the nearest enemy is fought first.
constexpr uint32_t STALL_STEPS = 1200;
// How long it then steps aside.
constexpr uint32_t DETOUR_STEPS = 60;
// Enemies closer than this, or awake, make a room a fight.
constexpr float THREAT_DISTANCE = 10.0f;

// What the look-ahead values, in points: a tile nearer the goal, a point of health lost or
// healed, a point of damage dealt, a kill, a hit on the boss, a key or a rank-up gem taken.
constexpr float TILE_POINTS = 25.0f;
// Trading one point of health for two of damage loses: 2 * 12 - 30 = -6. The same trade pays when
// it kills, with 60 more.
constexpr float HEALTH_LOST_POINTS = 30.0f;
constexpr float HEALTH_HEALED_POINTS = 20.0f;
constexpr float DAMAGE_POINTS = 12.0f;
constexpr float KILL_POINTS = 60.0f;
constexpr float BOSS_HIT_POINTS = 400.0f;
// The boss can only be hurt in the pause after its volleys: drawing them out is progress.
constexpr float BOSS_VOLLEY_POINTS = 80.0f;
// How far from the boss to dodge its volleys.
constexpr float BOSS_VOLLEY_DISTANCE = 4.5f;
constexpr float PICKUP_POINTS = 2000.0f;
constexpr float EXIT_POINTS = 100000.0f;
constexpr float WRONG_EXIT_POINTS = -500000.0f;
// Far enough below WRONG_EXIT_POINTS that the few steps added or taken off in score() can't change
// their order.
constexpr float DEATH_POINTS = -1000000.0f;
// Distances beyond any room.
constexpr float FAR = 1000.0f;

// The distance from an enemy at which each class likes to fight it: close enough to strike.
float strikingDistance(int32_t playerClass) {
    switch (playerClass) {
        case PLAYER_CLASS_RANGER:
            return 4.5f;
        case PLAYER_CLASS_SPY:
            return 1.25f;
        case PLAYER_CLASS_DUELIST:
            return 1.5f;
        case PLAYER_CLASS_SPEEDSTER:
            return 3.0f;
        default:
            return 1.75f;
    }
}

// The facing a held direction gives (each axis -1, 0 or 1, not both 0).
CompassDirection facingOf(int32_t x, int32_t y) {
    // x decides between east and west first, and y then makes it a diagonal: (1, -1) is SOUTHEAST.
    // (0, 0) would come out as SOUTH, so facesDirection() tests for it beforehand.
    if (x > 0) {
        return y > 0 ? CompassDirection::NORTHEAST
                     : (y < 0 ? CompassDirection::SOUTHEAST : CompassDirection::EAST);
    }
    if (x < 0) {
        return y > 0 ? CompassDirection::NORTHWEST
                     : (y < 0 ? CompassDirection::SOUTHWEST : CompassDirection::WEST);
    }
    return y > 0 ? CompassDirection::NORTH : CompassDirection::SOUTH;
}

// Whether a plan striking "as soon as the player faces its direction" strikes now.
bool facesDirection(const PlayerModel& player, int32_t x, int32_t y) {
    return (x == 0 && y == 0) || player.facing == facingOf(x, y);
}

float length(Vector2f v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool isBoss(const EnemyModel& enemy) {
    const EnemyKind* kind = EnemyCatalog::kind(enemy.enemyType);
    return kind != nullptr && kind->description.boss;
}

// A boss that shoots is fought from afar until its moment of weakness.
bool keepAwayFrom(const EnemyModel& enemy) {
    const EnemyKind* kind = EnemyCatalog::kind(enemy.enemyType);
    return kind != nullptr && kind->description.boss && kind->shoots && !enemy.vulnerable();
}

bool enemyAlive(const GameObjectModel& object) {
    if (object.type != GAME_OBJECT_TYPE_ENEMY || object.markedForRemoval) {
        return false;
    }
    return static_cast<const EnemyModel&>(object).health > 0;
}

// Steers `player` to hold (x, y), from the directions `heldX`, `heldY` it holds now, through the
// same operations the gameplay actions call.
void steerPlayer(PlayerModel& player, int32_t x, int32_t y, int32_t& heldX, int32_t& heldY) {
    // Only an axis that changes is touched, and its old direction is stopped before the new one
    // starts. heldX and heldY are updated for the caller's next step, so the same pair has to be
    // passed in each time.
    if (x != heldX) {
        if (heldX < 0) {
            player.stopMovingLeft();
        } else if (heldX > 0) {
            player.stopMovingRight();
        }
        if (x < 0) {
            player.startMovingLeft();
        } else if (x > 0) {
            player.startMovingRight();
        }
        heldX = x;
    }
    if (y != heldY) {
        if (heldY < 0) {
            player.stopMovingDown();
        } else if (heldY > 0) {
            player.stopMovingUp();
        }
        if (y < 0) {
            player.startMovingDown();
        } else if (y > 0) {
            player.startMovingUp();
        }
        heldY = y;
    }
}

}  // namespace

Autopilot::Autopilot(InputController& controller, const GameplaySimulation& simulation)
    : controller_(controller), simulation_(simulation) {
    // hold() and held_ use the same indexes, so this order has to match the action constants.
    const char* names[ACTION_COUNT] = {"left", "right", "down", "up", "attack", "special"};
    for (int i = 0; i < ACTION_COUNT; i++) {
        actions_[i] = Atom::fromString(names[i]);
    }
}

// Sends an action only when its state changes, so act() can ask for the same thing on every step.
// held_ has to mirror what the controller was last told; triggering one of these actions elsewhere
// would put the two out of step.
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

void Autopilot::act() {
    GameStateModel* model = simulation_.gameStateModel();
    PlayerModel* player = model->player;
    // A death is counted on the first call that sees it. wasDead_ then stays set through the wait
    // and makes the next call with a living player run enterRoom(), even though the room's name is
    // the same.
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
    // The count goes up before this test, so a wait of 97 holds still for 96 calls.
    if (stepsInRoom_ < waitSteps_) {
        releaseAll();
        return;
    }

    // A detour ignores the target and the map and just holds one of eight directions. Emptying the
    // plan makes the pilot look at the room afresh afterwards.
    if (detourSteps_ > 0) {
        detourSteps_--;
        static constexpr int8_t WAYS[8][2] = {{-1, 0},  {1, 0}, {0, -1}, {0, 1},
                                              {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
        const int8_t* way = WAYS[detours_ % 8];
        hold(LEFT, way[0] < 0);
        hold(RIGHT, way[0] > 0);
        hold(DOWN, way[1] < 0);
        hold(UP, way[1] > 0);
        hold(ATTACK, false);
        planStep_ = planLength_ = 0;
        return;
    }
    // walkSteps_ must be fresh before chooseTarget(), which passes over objects it can't reach,
    // and distances_ before watchProgress() and plan(), which both depend on distanceToGoal().
    if (planStep_ >= planLength_) {
        buildWalkableGrid(room, *player);
        measureWalks(player->position);
        if (!chooseTarget(room, *player, target_)) {
            releaseAll();
            return;
        }
        buildDistanceField(target_);
        watchProgress(room, *player);
        plan(room, *player);
        // The pointer is to an object the room may drop in a later step, so it isn't kept. The
        // point and the enemy flag stay, since sneak() and routeDirection() read them until the
        // next plan.
        target_.object = nullptr;
    }
    sneak(*player, target_);
    follow(*player);
}

void Autopilot::enterRoom(const DungeonRoomStateModel& room) {
    if (!(room.name == roomName_)) {
        // Deaths are counted per room, so they start over only when the name changes; a replay of
        // the same room keeps the count for the wait below.
        entered_.insert(room.name);
        deaths_ = 0;
    }
    roomName_ = room.name;
    // The wait below comes out as 97 steps after the first death, 194 after the second and 51
    // after the third (291 % 240).
    stepsInRoom_ = 0;
    // After a death the room is replayed from its start; waiting a different time each attempt
    // meets its enemies at other points of their patrols.
    waitSteps_ = deaths_ == 0 ? 0 : (deaths_ * 97) % 240;
    planStep_ = planLength_ = 0;
    keysForRoute_ = -1;
    hunting_ = false;
    detourSteps_ = 0;
    livingEnemies_ = 0;
    goalType_ = -1;
    releaseAll();
}

void Autopilot::buildWalkableGrid(const DungeonRoomStateModel& room, const PlayerModel& player) {
    width_ = room.width;
    height_ = room.height;
    // A copy of the tiles, so that marking walls below leaves the room itself as it is. It is made
    // anew for each plan, which frees the tiles of doors that are gone by then.
    walkableTiles_ = room.tiles;
    // The way on changes with the keys the player carries.
    int32_t keys =
        player.inventory != nullptr ? static_cast<int32_t>(player.inventory->itemCount()) : 0;
    // The route is looked up again only when the number of items carried changes, or after
    // enterRoom() has set the -1 that no count can equal.
    if (keys != keysForRoute_) {
        keysForRoute_ = keys;
        targetExit_ = DungeonRoute::nextExit(*simulation_.gameStateModel(), player, entered_);
    }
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
                   !(static_cast<const RoomExitModel&>(*object).name == targetExit_)) {
            // Exits off the route are walls to the planner.
            bounds = static_cast<const RoomExitModel&>(*object).bounds;
        } else {
            continue;
        }
        // A tile that is only partly covered is blocked whole: bounds from 3.2 to 4.5 take in
        // tiles 3 and 4. Clamping keeps bounds that reach past the room's edge inside the grid.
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

// Floods outwards ring by ring, in straight steps only, so walkSteps_ ends up with the fewest
// steps to each tile; -1 stays on those that can't be reached. chooseTarget() compares objects by
// these numbers through walkTo().
void Autopilot::measureWalks(Vector2f from) {
    walkSteps_.assign(walkableTiles_.size(), -1);
    int32_t here = tileIndexAt(from);
    if (here < 0) {
        return;
    }
    int32_t w = static_cast<int32_t>(width_);
    std::vector<int32_t> ring;
    // The player may stand across a tile edge: every walkable tile around it is a start.
    for (int32_t dy = -1; dy <= 1; dy++) {
        for (int32_t dx = -1; dx <= 1; dx++) {
            int32_t x = here % w + dx;
            int32_t y = here / w + dy;
            int32_t index = y * w + x;
            if (x >= 0 && y >= 0 && x < w && y < static_cast<int32_t>(height_) && walkable(index) &&
                walkSteps_[static_cast<size_t>(index)] < 0) {
                walkSteps_[static_cast<size_t>(index)] = 0;
                ring.push_back(index);
            }
        }
    }
    for (int32_t steps = 1; !ring.empty(); steps++) {
        std::vector<int32_t> next;
        for (int32_t index : ring) {
            int32_t x = index % w;
            // Left and right need the column test: in a room 10 wide, 20 - 1 is tile 19, at the
            // far end of another row. Up and down may leave the grid, which walkable() turns down.
            for (int32_t neighbour :
                 {x > 0 ? index - 1 : -1, x + 1 < w ? index + 1 : -1, index - w, index + w}) {
                if (walkable(neighbour) && walkSteps_[static_cast<size_t>(neighbour)] < 0) {
                    walkSteps_[static_cast<size_t>(neighbour)] = steps;
                    next.push_back(neighbour);
                }
            }
        }
        ring.swap(next);
    }
}

int32_t Autopilot::walkTo(Vector2f point) const {
    int32_t index = tileIndexAt(point);
    return index >= 0 && static_cast<size_t>(index) < walkSteps_.size()
               ? walkSteps_[static_cast<size_t>(index)]
               : -1;
}

int32_t Autopilot::tileIndexAt(Vector2f point) const {
    // Written as a negation so that NaN fails too. The test has to come before the casts, as
    // turning a negative float into an unsigned number can be undefined.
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

// Indexes outside the grid count as walls, so callers may pass neighbours above and below
// unchecked. An index that ran over the end of a row is still in range, so callers check the
// columns themselves.
bool Autopilot::walkable(int32_t tileIndex) const {
    return tileIndex >= 0 && static_cast<size_t>(tileIndex) < walkableTiles_.size() &&
           walkableTiles_[static_cast<size_t>(tileIndex)].type != TILE_TYPE_WALL;
}

// Works down a list of wants and stops at the first that can be met: a key, a rank-up gem below
// rank 2, an enemy when hunting, healing at half health or less, a boss or key carrier, healing at
// all, the exit on the route. nearest() fills `target` as it succeeds, so the order of the
// conditions is the order of priority.
bool Autopilot::chooseTarget(const DungeonRoomStateModel& room, const PlayerModel& player,
                             Target& target) {
    // The nearest object of `type` that `accept` takes, by the walk to it; those out of reach
    // are passed over.
    auto nearest = [&](GameObjectType type, auto position, auto accept) {
        const GameObjectModel* best = nullptr;
        int32_t bestDistance = std::numeric_limits<int32_t>::max();
        for (const auto& object : room.objects) {
            if (object->type != type || object->markedForRemoval || !accept(*object)) {
                continue;
            }
            int32_t distance = walkTo(position(*object));
            if (distance >= 0 && distance < bestDistance) {
                bestDistance = distance;
                best = object.get();
            }
        }
        if (best != nullptr) {
            target.object = best;
            target.type = best->type;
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
        (player.rank < 2 && nearest(GAME_OBJECT_TYPE_RANK_UP_POWERUP, gemPosition, always))) {
        return true;
    }
    // Held up too long on the way: the enemy nearest is what holds it up, so it is fought.
    if (hunting_ && nearest(GAME_OBJECT_TYPE_ENEMY, enemyPosition, enemyAlive)) {
        target.enemy = true;
        return true;
    }
    // Half or less: 3 of 7 qualifies (6 <= 7), 4 of 7 doesn't. A smaller loss waits until no boss
    // or key carrier is within reach, further below.
    if (player.health * 2 <= player.maxHealth &&
        nearest(GAME_OBJECT_TYPE_HEAL_POWERUP, applePosition, always)) {
        return true;
    }
    // Only the enemies that carry keys, and the boss, have to fall; the others are fought when
    // they come close, and otherwise left behind.
    auto carriesKey = [](const GameObjectModel& object) {
        if (!enemyAlive(object)) {
            return false;
        }
        const auto& enemy = static_cast<const EnemyModel&>(object);
        if (isBoss(enemy)) {
            return true;
        }
        return enemy.inventory != nullptr &&
               std::any_of(
                   enemy.inventory->items.begin(), enemy.inventory->items.end(),
                   [](const InventoryItem& item) { return item.type == INVENTORY_ITEM_KEY; });
    };
    if (nearest(GAME_OBJECT_TYPE_ENEMY, enemyPosition, carriesKey)) {
        target.enemy = true;
        return true;
    }
    if (player.health < player.maxHealth &&
        nearest(GAME_OBJECT_TYPE_HEAL_POWERUP, applePosition, always)) {
        return true;
    }
    // Unlike the other targets, the exit is taken without measuring the walk to it. Its centre is
    // the point to aim for once the player is on its tiles.
    for (const auto& object : room.objects) {
        if (object->type == GAME_OBJECT_TYPE_ROOM_EXIT &&
            static_cast<const RoomExitModel&>(*object).name == targetExit_) {
            const Rect4f& bounds = static_cast<const RoomExitModel&>(*object).bounds;
            target.object = object.get();
            target.type = object->type;
            target.point = {(bounds.left + bounds.right) * 0.5f,
                            (bounds.bottom + bounds.top) * 0.5f};
            return true;
        }
    }
    return false;
}

void Autopilot::watchProgress(const DungeonRoomStateModel& room, const PlayerModel& player) {
    size_t living =
        static_cast<size_t>(std::count_if(room.objects.begin(), room.objects.end(),
                                          [](const auto& object) { return enemyAlive(*object); }));
    // One enemy fewer may mean the way is free, so the hunt ends and the usual order of targets
    // applies again.
    if (living < livingEnemies_) {
        hunting_ = false;
    }
    livingEnemies_ = living;
    float distance = distanceToGoal(player.position);
    bool sameGoal = target_.type == goalType_ && length(target_.point - goalPoint_) < 1.0f;
    // Progress needs more than a whole tile: from a closest 8.0, 7.2 doesn't count and 6.9 does. A
    // target of another type, or one that has moved a tile or more since progress was last noted,
    // starts the count over.
    if (!sameGoal || distance < closestToGoal_ - 1.0f) {
        goalType_ = target_.type;
        goalPoint_ = target_.point;
        closestToGoal_ = distance;
        progressStep_ = stepsInRoom_;
    } else if (stepsInRoom_ - progressStep_ > STALL_STEPS) {
        // Fight what holds it up, and first step out of where it is stuck for a moment, each
        // time another way round.
        hunting_ = !target_.enemy;
        // The raised detours_ picks the next of the eight ways. The detour's own steps count
        // towards the next stall, as progressStep_ starts from now.
        detourSteps_ = DETOUR_STEPS;
        detours_++;
        progressStep_ = stepsInRoom_;
    }
}

// Fills distances_ with the length of the way from each tile to the target, by Dijkstra's search
// started at the goal, so that one search serves all the candidate plans. -1 marks tiles with no
// way. The target's object must still be in the room here, since its enemy or exit data is read.
void Autopilot::buildDistanceField(const Target& target) {
    const PlayerModel& player = *simulation_.gameStateModel()->player;
    arrivalDistance_ = target.enemy ? strikingDistance(player.playerClass) : 0.0f;
    if (target.enemy) {
        const auto& enemy = static_cast<const EnemyModel&>(*target.object);
        if (keepAwayFrom(enemy)) {
            // While the boss can't be hurt, the pull stops at 4.5 tiles instead: a duelist's 1.5
            // is raised, a ranger's 4.5 stays.
            arrivalDistance_ = std::max(arrivalDistance_, BOSS_VOLLEY_DISTANCE);
        }
    }
    distances_.assign(walkableTiles_.size(), -1.0f);

    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    auto seed = [&](int32_t index) {
        if (index >= 0 && static_cast<size_t>(index) < distances_.size()) {
            distances_[static_cast<size_t>(index)] = 0.0f;
            open.emplace(0.0f, index);
        }
    };
    if (target.object != nullptr && target.object->type == GAME_OBJECT_TYPE_ROOM_EXIT) {
        const Rect4f& bounds = static_cast<const RoomExitModel&>(*target.object).bounds;
        // Going from tile centre to tile centre seeds the tiles the exit covers, so the pilot
        // heads for its nearest part: bounds from 2 to 4 give 2.5 and 3.5.
        for (float y = bounds.bottom + 0.5f; y < bounds.top; y += 1.0f) {
            for (float x = bounds.left + 0.5f; x < bounds.right; x += 1.0f) {
                seed(tileIndexAt({x, y}));
            }
        }
    } else {
        seed(tileIndexAt(target.point));
    }
    constexpr float DIAGONAL = 1.41421356f;
    while (!open.empty()) {
        auto [distance, index] = open.top();
        open.pop();
        // A tile may be queued several times as shorter ways turn up; entries that have been
        // bettered since are passed over.
        if (distance > distances_[static_cast<size_t>(index)]) {
            continue;
        }
        int32_t x = index % static_cast<int32_t>(width_);
        int32_t y = index / static_cast<int32_t>(width_);
        for (int32_t dy = -1; dy <= 1; dy++) {
            for (int32_t dx = -1; dx <= 1; dx++) {
                int32_t nx = x + dx;
                int32_t ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 ||
                    nx >= static_cast<int32_t>(width_) || ny >= static_cast<int32_t>(height_)) {
                    continue;
                }
                int32_t next = ny * static_cast<int32_t>(width_) + nx;
                auto open2 = [&](int32_t tx, int32_t ty) {
                    return walkable(ty * static_cast<int32_t>(width_) + tx);
                };
                // Diagonal steps never cut a wall's corner.
                if (!walkable(next) || (dx != 0 && dy != 0 && (!open2(nx, y) || !open2(x, ny)))) {
                    continue;
                }
                float reached = distance + (dx != 0 && dy != 0 ? DIAGONAL : 1.0f);
                float& known = distances_[static_cast<size_t>(next)];
                // Negative means not reached yet and needs its own test: no way is shorter than
                // -1, so the tile would never be filled.
                if (known < 0.0f || reached < known) {
                    known = reached;
                    open.emplace(reached, next);
                }
            }
        }
    }
}

// Gives the look-ahead a value that changes within a tile, not just from tile to tile, so that
// small moves show. The arrival distance comes off at the end: for a duelist, 4 tiles to an enemy
// count as 2.5, and from 1.5 inwards the result is 0, so nothing pulls the pilot closer.
float Autopilot::distanceToGoal(Vector2f point) const {
    // The best of the tiles around: their distance plus the way to their centre.
    float best = FAR;
    int32_t x = static_cast<int32_t>(std::floor(point.x));
    int32_t y = static_cast<int32_t>(std::floor(point.y));
    for (int32_t dy = -1; dy <= 1; dy++) {
        for (int32_t dx = -1; dx <= 1; dx++) {
            int32_t tx = x + dx;
            int32_t ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= static_cast<int32_t>(width_) ||
                ty >= static_cast<int32_t>(height_)) {
                continue;
            }
            float known = distances_[static_cast<size_t>(ty) * width_ + static_cast<size_t>(tx)];
            if (known < 0.0f) {
                continue;
            }
            Vector2f centre{static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f};
            best = std::min(best, known + length(point - centre));
        }
    }
    return std::max(0.0f, best - arrivalDistance_);
}

// Heads for the centre of the neighbouring tile with the smallest distance, under the same corner
// rule as buildDistanceField(). With no better neighbour it aims for the centre of its own tile,
// or on a goal tile for the target's point. It goes by the position given at each call, so no path
// has to be stored.
void Autopilot::routeDirection(Vector2f point, int32_t& x, int32_t& y) const {
    x = y = 0;
    int32_t tileX = static_cast<int32_t>(std::floor(point.x));
    int32_t tileY = static_cast<int32_t>(std::floor(point.y));
    int32_t here = tileIndexAt(point);
    float best = here >= 0 && distances_[static_cast<size_t>(here)] >= 0.0f
                     ? distances_[static_cast<size_t>(here)]
                     : FAR;
    Vector2f aim =
        best == 0.0f ? target_.point
                     : Vector2f{static_cast<float>(tileX) + 0.5f, static_cast<float>(tileY) + 0.5f};
    auto open = [this](int32_t tx, int32_t ty) {
        return tx >= 0 && ty >= 0 && tx < static_cast<int32_t>(width_) &&
               ty < static_cast<int32_t>(height_) &&
               walkable(ty * static_cast<int32_t>(width_) + tx);
    };
    for (int32_t dy = -1; dy <= 1; dy++) {
        for (int32_t dx = -1; dx <= 1; dx++) {
            int32_t tx = tileX + dx;
            int32_t ty = tileY + dy;
            if ((dx == 0 && dy == 0) || !open(tx, ty) ||
                (dx != 0 && dy != 0 && (!open(tx, tileY) || !open(tileX, ty)))) {
                continue;
            }
            float known = distances_[static_cast<size_t>(ty) * width_ + static_cast<size_t>(tx)];
            if (known >= 0.0f && known < best) {
                best = known;
                aim = {static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f};
            }
        }
    }
    constexpr float DEAD_ZONE = 0.1f;
    Vector2f delta = aim - point;
    // Within a tenth of a tile an axis counts as lined up; otherwise the pilot would swing back
    // and forth over the centre line. From 2.95 towards 3.5 gives 1, from 3.45 gives 0.
    x = delta.x > DEAD_ZONE ? 1 : (delta.x < -DEAD_ZONE ? -1 : 0);
    y = delta.y > DEAD_ZONE ? 1 : (delta.y < -DEAD_ZONE ? -1 : 0);
}

// Shared by score() and follow(), so that a plan is steered in play as it was when tried.
void Autopilot::planDirection(const Plan& plan, uint32_t step, Vector2f point, int32_t& x,
                              int32_t& y) const {
    if (plan.walkRoute) {
        routeDirection(point, x, y);
    } else {
        x = step < LATER_STEP ? plan.moveX : plan.laterX;
        y = step < LATER_STEP ? plan.moveY : plan.laterY;
    }
}

bool Autopilot::threatened(const DungeonRoomStateModel& room, const PlayerModel& player) const {
    for (const auto& object : room.objects) {
        if (object->type == GAME_OBJECT_TYPE_PROJECTILE &&
            static_cast<const ProjectileModel&>(*object).hurtsPlayer) {
            return true;
        }
        if (object->type == GAME_OBJECT_TYPE_SWORD_SWING &&
            static_cast<const SwordSwingModel&>(*object).hurtsPlayer) {
            return true;
        }
        if (enemyAlive(*object)) {
            const auto& enemy = static_cast<const EnemyModel&>(*object);
            if (enemy.aiState != AI_STATE_PATROL ||
                length(enemy.position - player.position) < THREAT_DISTANCE) {
                return true;
            }
        }
    }
    return false;
}

void Autopilot::plan(const DungeonRoomStateModel& room, const PlayerModel& player) {
    bool fight = threatened(room, player);
    uint32_t horizon = fight ? FIGHT_HORIZON : CALM_HORIZON;

    std::vector<EnemySnapshot> enemies;
    for (const auto& object : room.objects) {
        if (enemyAlive(*object)) {
            const auto& enemy = static_cast<const EnemyModel&>(*object);
            const auto* warden = dynamic_cast<const EnemyWardenModel*>(&enemy);
            enemies.push_back({enemy.startPosition, enemy.health, isBoss(enemy),
                               warden != nullptr ? warden->shotsBeforeBreak : 0});
        }
    }

    std::vector<Plan> plans;
    // The first plan walks the route; as only a strictly higher score replaces the best so far, it
    // also wins ties. Calm rooms try 10 plans: this one and 9 directions, standing still among
    // them. A fight tries 35, and 53 for a duelist, who can block.
    plans.push_back({0, 0, 0, 0, false, false, true});
    for (int8_t y = -1; y <= 1; y++) {
        for (int8_t x = -1; x <= 1; x++) {
            plans.push_back({x, y, x, y, false, false});
            if (!fight) {
                continue;
            }
            plans.push_back({x, y, x, y, true, false});
            if (x != 0 || y != 0) {
                for (bool attack : {false, true}) {
                    // Turn back after the first steps: strike and retreat.
                    plans.push_back(
                        {x, y, static_cast<int8_t>(-x), static_cast<int8_t>(-y), attack, false});
                }
            }
            if (player.playerClass == PLAYER_CLASS_DUELIST) {
                plans.push_back({x, y, x, y, false, true});
                plans.push_back({x, y, x, y, true, true});
            }
        }
    }

    float bestScore = -std::numeric_limits<float>::max();
    for (const Plan& candidate : plans) {
        float value = score(candidate, room, player, enemies, horizon);
        if (value > bestScore) {
            bestScore = value;
            plan_ = candidate;
        }
    }
    planStep_ = 0;
    planLength_ = fight ? FIGHT_REPLAN : CALM_REPLAN;
    // As in the look-ahead, a strike needs the attack action released first.
    struckInPlan_ = held_[ATTACK];
}

// Plays the plan out in a rollout for up to `horizon` steps, starting from the actions held now,
// and adds up points. Dying or leaving the room gives a score of its own; otherwise health,
// pickups, damage dealt and the way still to go are weighed against each other.
float Autopilot::score(const Plan& plan, const DungeonRoomStateModel& room,
                       const PlayerModel& player, const std::vector<EnemySnapshot>& enemies,
                       uint32_t horizon) const {
    RoomRollout rollout(room);
    PlayerModel* copy = rollout.player();
    if (copy == nullptr) {
        return DEATH_POINTS;
    }
    int32_t heldX = (held_[RIGHT] ? 1 : 0) - (held_[LEFT] ? 1 : 0);
    int32_t heldY = (held_[UP] ? 1 : 0) - (held_[DOWN] ? 1 : 0);
    if (player.playerClass == PLAYER_CLASS_DUELIST && plan.block != held_[SPECIAL]) {
        if (plan.block) {
            copy->startSpecialAction();
        } else {
            copy->stopSpecialAction();
        }
    }
    // A strike needs the attack action released first.
    bool struck = held_[ATTACK];
    float healthLost = 0.0f;
    float healed = 0.0f;
    // Keys, rank-up gems and apples taken, the sooner the better.
    float pickups = 0.0f;
    bool targetTaken = false;
    int32_t health = copy->health;
    size_t keys = copy->inventory != nullptr ? copy->inventory->itemCount() : 0;
    int32_t rank = copy->rank;
    uint32_t step = 0;
    for (; step < horizon; step++) {
        // Fetched again for each step, since the player may be gone after rollout.step().
        copy = rollout.player();
        if (copy == nullptr || rollout.exitTaken()) {
            break;
        }
        int32_t x = 0;
        int32_t y = 0;
        planDirection(plan, step, copy->position, x, y);
        steerPlayer(*copy, x, y, heldX, heldY);
        if (plan.attack && !struck && facesDirection(*copy, x, y)) {
            copy->startAttack();
            struck = true;
        }
        rollout.step();
        PlayerModel* after = rollout.player();
        if (after == nullptr) {
            continue;
        }
        // Summed step by step, so healing in between doesn't hide a wound: going from 5 to 3 to 4
        // is 2 lost and 1 healed.
        healthLost += static_cast<float>(std::max(0, health - after->health));
        if (after->health > health) {
            healed += static_cast<float>(after->health - health);
            targetTaken = targetTaken || target_.type == GAME_OBJECT_TYPE_HEAL_POWERUP;
        }
        health = after->health;
        size_t keysNow = after->inventory != nullptr ? after->inventory->itemCount() : 0;
        if (keysNow > keys || after->rank > rank) {
            // A pickup at step 5 brings 1995 points, one at step 20 only 1980.
            pickups += PICKUP_POINTS - static_cast<float>(step);
            targetTaken = targetTaken || target_.type == GAME_OBJECT_TYPE_DUNGEON_KEY ||
                          target_.type == GAME_OBJECT_TYPE_RANK_UP_POWERUP;
        }
        keys = keysNow;
        rank = after->rank;
    }
    if (rollout.playerDied()) {
        // Where all plans end in death, the added steps make the pilot pick the one that lives
        // longest.
        return DEATH_POINTS + static_cast<float>(step);
    }
    if (rollout.exitTaken()) {
        // Even the exit on the route counts as wrong while something else is the target, so the
        // pilot doesn't leave a key or its carrier behind.
        bool wanted =
            rollout.exitTaken() == targetExit_ && target_.type == GAME_OBJECT_TYPE_ROOM_EXIT;
        return (wanted ? EXIT_POINTS : WRONG_EXIT_POINTS) - static_cast<float>(step);
    }
    copy = rollout.player();

    float value = pickups - HEALTH_LOST_POINTS * healthLost;
    if (player.health < player.maxHealth) {
        value += HEALTH_HEALED_POINTS * healed;
    }
    // Damage dealt: enemies are told apart by where they started.
    for (const EnemySnapshot& before : enemies) {
        // An enemy that is no longer there leaves this at 0 and so counts as killed: one with 3
        // health brings 3 * 12 + 60 = 96 points. Start positions have to differ, as two enemies
        // sharing one would both be matched to the first in the list.
        int32_t left = 0;
        for (const auto& object : rollout.room().objects) {
            if (enemyAlive(*object)) {
                const auto& enemy = static_cast<const EnemyModel&>(*object);
                if (enemy.startPosition == before.startPosition) {
                    left = enemy.health;
                    if (const auto* warden = dynamic_cast<const EnemyWardenModel*>(&enemy)) {
                        int32_t volleys = warden->shotsBeforeBreak;
                        value += BOSS_VOLLEY_POINTS *
                                 static_cast<float>(std::max(0, before.volleysLeft - volleys));
                    }
                    break;
                }
            }
        }
        auto dealt = static_cast<float>(std::max(0, before.health - left));
        value += before.boss ? BOSS_HIT_POINTS * dealt : DAMAGE_POINTS * dealt;
        if (left <= 0) {
            value += KILL_POINTS;
        }
    }
    // distances_ still leads to where the target was; once it is taken, that way mustn't count
    // against the plan.
    if (targetTaken && target_.type != GAME_OBJECT_TYPE_ENEMY) {
        return value;
    }
    return value - TILE_POINTS * distanceToGoal(copy->position);
}

// Plays one step of the chosen plan. The attack action is held for a single call: on the next,
// held_[ATTACK] is set, so `strike` comes out false and releases it. struckInPlan_ allows one
// strike per plan, as `struck` does in score().
void Autopilot::follow(const PlayerModel& player) {
    int32_t x = 0;
    int32_t y = 0;
    planDirection(plan_, planStep_, player.position, x, y);
    hold(LEFT, x < 0);
    hold(RIGHT, x > 0);
    hold(DOWN, y < 0);
    hold(UP, y > 0);
    if (player.playerClass == PLAYER_CLASS_DUELIST) {
        hold(SPECIAL, plan_.block);
    }
    bool strike = plan_.attack && !struckInPlan_ && !held_[ATTACK] && facesDirection(player, x, y);
    if (strike) {
        struckInPlan_ = true;
    }
    hold(ATTACK, strike);
    planStep_++;
}

void Autopilot::sneak(const PlayerModel& player, const Target& target) {
    if (player.playerClass != PLAYER_CLASS_SPY) {
        return;
    }
    // A stab from stealth hurts five times as much: sneak up on the enemy to fight.
    const auto& spy = static_cast<const PlayerSpyModel&>(player);
    bool wanted = target.enemy && !spy.stealthed && spy.exposedTimer == 0 && spy.attackTimer == 0 &&
                  length(target.point - player.position) > 2.5f;
    // Pressed on one call and released on the next, so a press that didn't lead to stealth is
    // tried again two calls later.
    hold(SPECIAL, !held_[SPECIAL] && wanted);
}
