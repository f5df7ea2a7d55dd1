/*
 * Maps a type tag and a subtype to a new object by calling the creation function of that kind with
 * placeholder arguments. The subtype counts only for players and enemies. The object gets the room
 * pointer but is not put into the room's list here, so the caller owns the result and decides when
 * to add it.
 */
#include "game/model/GameObjectFields.h"

#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerClasses.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/StaircaseModel.h"

namespace GameObjectFields {

std::unique_ptr<GameObjectModel> createBlank(GameObjectType type, int32_t subtype,
                                             DungeonRoomStateModel* room) {
    const CompassDirection north = CompassDirection::NORTH;
    const Vector2f origin{0.0f, 0.0f};
    switch (type) {
        case GAME_OBJECT_TYPE_PLAYER:
            // Unlike createPlayer in GameStateModel.cpp, there is no fallback to the berserker
            // here: whatever the factory gives for an unknown class number goes straight to the
            // caller, null included.
            return PlayerClasses::create(subtype, room, north, origin);
        case GAME_OBJECT_TYPE_ENEMY: {
            // Every kind of enemy as a room file would place it; its fields are read after.
            EnemySpawn spawn;
            // Only the kind is set; the rest of the spawn keeps its defaults.
            spawn.type = subtype;
            return EnemyCatalog::create(spawn, room);
        }
        case GAME_OBJECT_TYPE_PROJECTILE:
            return ProjectileModel::create(room, false, 0, origin, origin, 0.0f, 0.0f, 0.0f);
        case GAME_OBJECT_TYPE_DUNGEON_DOOR:
            return DungeonDoorModel::create(room, 0, Rect4f{});
        case GAME_OBJECT_TYPE_HEAL_POWERUP:
            return HealPowerupModel::create(room, 0, origin);
        case GAME_OBJECT_TYPE_DUNGEON_KEY:
            return DungeonKeyModel::create(room, 0, origin);
        case GAME_OBJECT_TYPE_RANK_UP_POWERUP:
            return RankUpPowerupModel::create(room, origin);
        case GAME_OBJECT_TYPE_STAIRCASE:
            return StaircaseModel::create(room, false, origin);
        case GAME_OBJECT_TYPE_ROOM_EXIT:
            return RoomExitModel::create(room, Atom(), Rect4f{});
        default:
            return nullptr;
    }
}

}  // namespace GameObjectFields
