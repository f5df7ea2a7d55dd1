/*
 * Builds the live rooms of a dungeon and moves one player object between them. The player belongs
 * to the current room's object list, while `player` only points at it, so each transfer must keep
 * list, pointer and the object's own room pointer in agreement. Touching an exit merely records
 * its name through an event; exit() acts on it later. On each entry, copies of the room and of the
 * player are taken before the two are joined, and restartRoom builds a fresh pair from those
 * copies.
 */
#include "game/model/GameStateModel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "framework/ResourceManager.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/GameStateHasher.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerClasses.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/StaircaseModel.h"

namespace {

const char* const kRoomResourceType = "dungeonRoom";

// A player of `playerClass`; a number no class has plays the berserker.
std::unique_ptr<PlayerModel> createPlayer(int32_t playerClass, DungeonRoomStateModel* room,
                                          CompassDirection facing, Vector2f position) {
    std::unique_ptr<PlayerModel> player =
        PlayerClasses::create(playerClass, room, facing, position);
    return player != nullptr
               ? std::move(player)
               : PlayerClasses::create(PLAYER_CLASS_BERSERKER, room, facing, position);
}

std::unique_ptr<GameObjectModel> createObject(const RoomObjectSpawn& spawn,
                                              DungeonRoomStateModel* room) {
    switch (spawn.type) {
        case ROOM_OBJECT_HEAL_POWERUP:
            return HealPowerupModel::create(room, spawn.rank, spawn.position);
        case ROOM_OBJECT_DOOR:
            return DungeonDoorModel::create(room, spawn.keyId, spawn.bounds);
        case ROOM_OBJECT_KEY:
            return DungeonKeyModel::create(room, spawn.keyId, spawn.position);
        case ROOM_OBJECT_RANK_UP_POWERUP:
            return RankUpPowerupModel::create(room, spawn.position);
        case ROOM_OBJECT_STAIRCASE:
            return StaircaseModel::create(room, spawn.down, spawn.position);
        // buildRoom skips the null given for a kind that has no case here.
        default:
            return nullptr;
    }
}

// A copy of the player as its own class.
std::unique_ptr<PlayerModel> copyPlayer(const PlayerModel& player) {
    // Ownership passes through the raw pointer because copy() returns the base type; the downcast
    // holds because a copy has the same class as its source.
    return std::unique_ptr<PlayerModel>(static_cast<PlayerModel*>(player.copy().release()));
}

}  // namespace

GameStateModel::GameStateModel(const DungeonModel& dungeon, int32_t playerClass,
                               ResourceManager& resourceManager)
    : dungeon(&dungeon) {
    size_t failedRooms = 0;
    for (const std::string& file : dungeon.roomFiles) {
        auto* room = resourceManager.referenceResource<DungeonRoomModel>(kRoomResourceType, file);
        if (room == nullptr) {
            failedRooms++;
            continue;
        }
        std::unique_ptr<DungeonRoomStateModel> roomState = DungeonRoomStateModel::create(
            room->name, room->width, room->height, room->tiles, room->canvas);
        if (roomState) {
            buildRoom(*room, *roomState);
            // Only the first room of the start room's name receives the player.
            if (currentRoomState == nullptr && room->name == dungeon.startRoom) {
                // The room is appended further down, so the present size is the index it will get:
                // with two rooms already in the list, it becomes index 2.
                currentRoomIndex = roomStates.size();
                currentRoomState = roomState.get();
                // Copied after buildRoom but before the player joins; otherwise a restart would
                // bring back a second player along with the saved one.
                savedRoomState = roomState->copy();
                std::unique_ptr<PlayerModel> newPlayer = createPlayer(
                    playerClass, roomState.get(), dungeon.startFacing, dungeon.startPosition);
                savedPlayer = copyPlayer(*newPlayer);
                player = newPlayer.get();
                watchPlayer(*player);
                roomState->addObject(std::move(newPlayer));
            }
            roomStates.push_back(std::move(roomState));
        }
        // Pairs with the successful reference above and comes after the last use of `room`. A
        // failed load skips it through the `continue`.
        resourceManager.releaseResource(kRoomResourceType, file);
    }
    // When a room failed to load, its loader has said why, and the start room may be that one.
    if (currentRoomState == nullptr && failedRooms == 0) {
        std::fprintf(stderr,
                     "Error: Dungeon specifies starting room ID \"%s\", which doesn't exist\n",
                     dungeon.startRoom ? dungeon.startRoom.c_str() : "");
    }
}

void GameStateModel::buildRoom(const DungeonRoomModel& room, DungeonRoomStateModel& roomState) {
    for (const EnemySpawn& spawn : room.enemies) {
        if (std::unique_ptr<EnemyModel> enemy = EnemyCatalog::create(spawn, &roomState)) {
            roomState.addObject(std::move(enemy));
        }
    }
    for (const RoomObjectSpawn& spawn : room.objects) {
        if (std::unique_ptr<GameObjectModel> object = createObject(spawn, &roomState)) {
            roomState.addObject(std::move(object));
        }
    }
    for (const RoomExitSpawn& spawn : room.exits) {
        roomState.addObject(RoomExitModel::create(&roomState, spawn.name, spawn.bounds));
    }
}

void GameStateModel::exit() {
    // The name is taken and cleared before any early return. Left in place, a failing exit would
    // be tried again by the controller after every step.
    Atom exitName = pendingExitName;
    pendingExitName = Atom();
    // A player that died in the step it touched the exit does not leave.
    if (player == nullptr || currentRoomState == nullptr) {
        return;
    }
    const DungeonExit* exit = dungeon->findExit(exitName);
    if (exit == nullptr) {
        std::fprintf(stderr, "Warning: Unable to perform exit \"%s\" in room \"%s\"\n",
                     exitName ? exitName.c_str() : "", currentRoomState->name.c_str());
        return;
    }
    // Completion only announces itself: the player stays in its room and the saved copies are
    // untouched.
    if (exit->room == DUNGEON_COMPLETE_ROOM) {
        eventDispatcher.dispatchEvent(GAME_STATE_EVENT_DUNGEON_COMPLETE);
        return;
    }
    // With several rooms of the same name the first one is taken, as for the start room. Reaching
    // the end of the list means there is none.
    size_t target = 0;
    while (target < roomStates.size() && roomStates[target]->name != exit->room) {
        target++;
    }
    if (target == roomStates.size()) {
        std::fprintf(stderr, "Warning: Unable to find room \"%s\" for exit \"%s\"\n",
                     exit->room ? exit->room.c_str() : "", exitName.c_str());
        return;
    }

    // Kept now because currentRoomState is about to point to the new room, and noteArrivalExit
    // needs the old name.
    const Atom roomLeft = currentRoomState->name;
    // `traveller` owns the player between the two rooms, which keeps the `player` pointer valid.
    // Taking it out first also spares it the soft reset of the room it leaves.
    std::unique_ptr<GameObjectModel> traveller = currentRoomState->removeObject(player);
    currentRoomState->softReset();

    currentRoomIndex = target;
    currentRoomState = roomStates[target].get();
    player->roomState = currentRoomState;
    // Both ends of the motion are set, so no sweep stretches from the position in the old room to
    // the new one.
    player->lastPosition = exit->position;
    player->position = exit->position;
    // Needs the new room and position set above, and must precede the copy of the player so that a
    // restart keeps the arrival exit.
    noteArrivalExit(roomLeft);

    // As in the constructor, the room is copied while the player is still outside it.
    savedRoomState = currentRoomState->copy();
    savedPlayer = copyPlayer(*player);
    savedPlayer->velocity = Vector2f{0.0f, 0.0f};

    currentRoomState->addObject(std::move(traveller));
    eventDispatcher.dispatchEvent(GAME_STATE_EVENT_ROOM_CHANGED);
}

void GameStateModel::restartRoom() {
    if (currentRoomState == nullptr || !savedRoomState || !savedPlayer) {
        return;
    }
    // Held in a local so that the old room and its objects outlive the announcement below, while
    // listeners may still refer to them.
    std::unique_ptr<DungeonRoomStateModel> replaced = std::move(roomStates[currentRoomIndex]);
    // A copy of the copy, so the saved room stays unchanged and the room can be restarted again
    // and again.
    roomStates[currentRoomIndex] = savedRoomState->copy();
    currentRoomState = roomStates[currentRoomIndex].get();

    std::unique_ptr<PlayerModel> newPlayer = copyPlayer(*savedPlayer);
    newPlayer->stopMoving();
    // The saved player still carries a pointer to the room instance it entered, which this restart
    // or an earlier one replaces, so the new player must be pointed at the fresh room before it is
    // used.
    newPlayer->roomState = currentRoomState;
    player = newPlayer.get();
    watchPlayer(*player);
    currentRoomState->addObject(std::move(newPlayer));

    eventDispatcher.dispatchEvent(GAME_STATE_EVENT_ROOM_CHANGED);
    // `replaced` goes now, with everything still in it.
}

uint64_t GameStateModel::stateHash() const {
    GameStateHasher hasher;
    hasher.add(static_cast<uint64_t>(roomStates.size()));
    for (const std::unique_ptr<DungeonRoomStateModel>& room : roomStates) {
        hasher.addRoom(*room);
    }
    // All bits set stands for no current room, since index 0 is a real room.
    hasher.add(currentRoomState != nullptr ? static_cast<uint64_t>(currentRoomIndex) : ~0ull);
    int64_t playerPosition = -1;
    if (currentRoomState != nullptr) {
        for (size_t index = 0; index < currentRoomState->objectCount(); index++) {
            if (currentRoomState->objectAtIndex(index) == player) {
                playerPosition = static_cast<int64_t>(index);
            }
        }
    }
    hasher.add(playerPosition);
    hasher.add(pendingExitName);
    // The presence flag goes in before the optional data, so a missing copy and a present one
    // differ from this byte on.
    hasher.add(savedRoomState != nullptr);
    if (savedRoomState) {
        hasher.addRoom(*savedRoomState);
    }
    hasher.add(savedPlayer != nullptr);
    if (savedPlayer) {
        // The saved player is in no room's list, so its references to other objects are all hashed
        // as -1.
        hasher.addObject(*savedPlayer, nullptr);
    }
    return hasher.hash();
}

void GameStateModel::noteArrivalExit(Atom roomLeft) {
    // Cleared first, so that an exit noted on an earlier arrival does not survive when nothing
    // here qualifies.
    player->arrivalExit = Atom();
    player->arrivalLanding = Rect4f();
    // The exit the player arrived by is the new room's way back to the room it left, beside the
    // arrival point; of several, the nearest.
    const RoomExitModel* arrivedBy = nullptr;
    float nearest = ARRIVAL_EXIT_REACH;
    for (size_t index = 0; index < currentRoomState->objectCount(); index++) {
        const GameObjectModel* object = currentRoomState->objectAtIndex(index);
        if (object->type != GAME_OBJECT_TYPE_ROOM_EXIT) {
            continue;
        }
        const auto* candidate = static_cast<const RoomExitModel*>(object);
        const DungeonExit* leadsTo = dungeon->findExit(candidate->name);
        if (leadsTo == nullptr || leadsTo->room != roomLeft) {
            continue;
        }
        // The gap between the player's box and the exit, along the axis where it is wider.
        const Rect4f& b = candidate->bounds;
        const Vector2f at = player->position;
        const float r = player->radius;
        // Each gap is 0 where the spans overlap. With the player at x = 5, radius 0.5, and an exit
        // from x = 6 to 7, gapX is max(6 - 5.5, 4.5 - 7, 0) = 0.5; if they overlap vertically,
        // gapY is 0 and the gap is 0.5.
        const float gapX = std::max({b.left - (at.x + r), (at.x - r) - b.right, 0.0f});
        const float gapY = std::max({b.bottom - (at.y + r), (at.y - r) - b.top, 0.0f});
        const float gap = std::max(gapX, gapY);
        // The first of equally near ones.
        if (arrivedBy == nullptr ? gap <= nearest : gap < nearest) {
            nearest = gap;
            arrivedBy = candidate;
        }
    }
    if (arrivedBy != nullptr) {
        player->arrivedBy(arrivedBy->name, arrivedBy->bounds);
    }
}

bool GameStateModel::playerDeath(Atom /*eventID*/, void* /*eventData*/) {
    eventDispatcher.dispatchEvent(GAME_STATE_EVENT_PLAYER_DIED);
    return false;
}

bool GameStateModel::playerExited(Atom /*eventID*/, void* eventData) {
    // Only noted here, because the event comes from the player while the room is being stepped,
    // and moving it then would change the object list in use. If several exits are touched in one
    // step, the last one reported wins.
    pendingExitName = *static_cast<const Atom*>(eventData);
    return false;
}

void GameStateModel::adoptPlayer(PlayerModel* restored) {
    player = restored;
    // Null is accepted and leaves the game without a player.
    if (player != nullptr) {
        watchPlayer(*player);
    }
}

// Copies start with an empty dispatcher, so each new player object has to be registered once.
// Walking through an exit keeps the same object, which is why exit() does not call this.
void GameStateModel::watchPlayer(PlayerModel& watched) {
    watched.eventDispatcher.registerForEvent<&GameStateModel::playerDeath>(PLAYER_EVENT_DEATH,
                                                                           this);
    watched.eventDispatcher.registerForEvent<&GameStateModel::playerExited>(PLAYER_EVENT_EXITED,
                                                                            this);
}
