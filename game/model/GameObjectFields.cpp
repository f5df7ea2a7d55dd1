#include "game/model/GameObjectFields.h"

#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/EnemyChargerModel.h"
#include "game/model/EnemyFirstBossModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/EnemyRangerModel.h"
#include "game/model/EnemySecondBossModel.h"
#include "game/model/EnemySentryModel.h"
#include "game/model/EnemyShieldbearerModel.h"
#include "game/model/EnemyThirdBossModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerBerserkerModel.h"
#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/PlayerRangerModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/StaircaseModel.h"
#include "game/model/StateFieldVisitor.h"
#include "game/model/SwordSwingModel.h"

namespace {

constexpr int32_t LAST_DIRECTION = static_cast<int32_t>(CompassDirection::NORTHWEST);

void visitMovingEntity(MovingEntityModel& entity, StateFieldVisitor& visitor) {
    visitor.field("last_position", entity.lastPosition);
    visitor.field("position", entity.position);
    visitor.field("velocity", entity.velocity);
    visitor.enumeration("facing", entity.facing, LAST_DIRECTION);
    visitor.field("move_x", entity.moveX);
    visitor.field("move_y", entity.moveY);
    visitor.field("face_x", entity.faceX);
    visitor.field("face_y", entity.faceY);
    visitor.field("release_timer_x", entity.releaseTimerX);
    visitor.field("release_timer_y", entity.releaseTimerY);
    visitor.field("radius", entity.radius);
    visitor.field("acceleration", entity.acceleration);
    visitor.field("deceleration", entity.deceleration);
    visitor.field("max_speed", entity.maxSpeed);
    visitor.field("inertia", entity.inertia);
}

void visitPlayer(PlayerModel& player, StateFieldVisitor& visitor) {
    visitor.enumeration("player_class", player.playerClass, PLAYER_CLASS_SPEEDSTER);
    visitor.field("inventory", player.inventory);
    visitor.field("rank", player.rank);
    visitor.field("max_health", player.maxHealth);
    visitor.field("health", player.health);
    visitor.field("invulnerable_timer", player.invulnerableTimer);
    visitor.field("exited", player.exited);
    visitor.field("arrival_exit", player.arrivalExit);
    visitor.field("arrival_landing", player.arrivalLanding);
    if (auto* berserker = dynamic_cast<PlayerBerserkerModel*>(&player)) {
        visitor.field("attack_timer", berserker->attackTimer);
        visitor.enumeration("attack_facing", berserker->attackFacing, LAST_DIRECTION);
    }
    if (auto* ranger = dynamic_cast<PlayerRangerModel*>(&player)) {
        visitor.field("attack_timer", ranger->attackTimer);
        visitor.field("aim_locked", ranger->aimLocked);
        visitor.enumeration("locked_facing", ranger->lockedFacing, LAST_DIRECTION);
    }
    if (auto* spy = dynamic_cast<PlayerSpyModel*>(&player)) {
        visitor.field("attack_timer", spy->attackTimer);
        visitor.enumeration("attack_facing", spy->attackFacing, LAST_DIRECTION);
        visitor.field("stealthed", spy->stealthed);
        visitor.field("exposed_timer", spy->exposedTimer);
    }
    if (auto* duelist = dynamic_cast<PlayerDuelistModel*>(&player)) {
        visitor.field("attack_timer", duelist->attackTimer);
        visitor.enumeration("attack_facing", duelist->attackFacing, LAST_DIRECTION);
        visitor.field("blocking", duelist->blocking);
        visitor.enumeration("block_facing", duelist->blockFacing, LAST_DIRECTION);
        visitor.field("riposte_timer", duelist->riposteTimer);
    }
    if (auto* speedster = dynamic_cast<PlayerSpeedsterModel*>(&player)) {
        visitor.field("attack_timer", speedster->attackTimer);
        visitor.field("dash_damage", speedster->dashDamage);
        visitor.field("dash_push", speedster->dashPush);
    }
}

void visitEnemy(EnemyModel& enemy, StateFieldVisitor& visitor) {
    visitor.field("start_position", enemy.startPosition);
    visitor.enumeration("start_facing", enemy.startFacing, LAST_DIRECTION);
    visitor.enumeration("enemy_type", enemy.enemyType, ENEMY_TYPE_THIRD_BOSS);
    visitor.field("rank", enemy.rank);
    visitor.field("inventory", enemy.inventory);
    visitor.field("patrol_route", enemy.patrolRoute);
    visitor.field("patrol_waypoint_index", enemy.patrolWaypointIndex);
    visitor.field("max_health", enemy.maxHealth);
    visitor.field("health", enemy.health);
    visitor.field("knockback_resistance", enemy.knockbackResistance);
    visitor.field("invulnerable_timer", enemy.invulnerableTimer);
    visitor.field("last_hit_harmless", enemy.lastHitHarmless);
    visitor.field("hit_timer", enemy.hitTimer);
    visitor.field("ai_timer", enemy.aiTimer);
    visitor.field("player_in_sight", enemy.playerInSight);
    visitor.field("last_seen_player_position", enemy.lastSeenPlayerPosition);
    visitor.field("path", enemy.path);
    visitor.field("path_position", enemy.pathPosition);
    visitor.field("patrol_sight_distance", enemy.patrolSightDistance);
    visitor.field("alert_sight_distance", enemy.alertSightDistance);
    visitor.field("stealth_detection_distance", enemy.stealthDetectionDistance);
    visitor.enumeration("ai_state", enemy.aiState, AI_STATE_SEARCH);
    visitor.field("alert_timer", enemy.alertTimer);
    visitor.field("search_timer", enemy.searchTimer);
    if (auto* berserker = dynamic_cast<EnemyBerserkerModel*>(&enemy)) {
        visitor.field("attack_timer", berserker->attackTimer);
        visitor.enumeration("attack_facing", berserker->attackFacing, LAST_DIRECTION);
    }
    if (auto* ranger = dynamic_cast<EnemyRangerModel*>(&enemy)) {
        visitor.field("attack_timer", ranger->attackTimer);
        visitor.field("shots_left", ranger->shotsLeft);
        visitor.field("strafe_timer", ranger->strafeTimer);
    }
    if (auto* boss = dynamic_cast<EnemyFirstBossModel*>(&enemy)) {
        visitor.field("shots_before_break", boss->shotsBeforeBreak);
        visitor.field("break_timer", boss->breakTimer);
        visitor.field("shoot_timer", boss->shootTimer);
        visitor.enumeration("attack_facing", boss->attackFacing, LAST_DIRECTION);
        visitor.field("swing_timer", boss->swingTimer);
    }
    if (auto* charger = dynamic_cast<EnemyChargerModel*>(&enemy)) {
        visitor.enumeration("phase", charger->phase, EnemyChargerModel::PHASE_RECOVER);
        visitor.field("phase_timer", charger->phaseTimer);
        visitor.field("rush_direction", charger->rushDirection);
    }
    if (auto* shieldbearer = dynamic_cast<EnemyShieldbearerModel*>(&enemy)) {
        visitor.field("attack_timer", shieldbearer->attackTimer);
        visitor.enumeration("attack_facing", shieldbearer->attackFacing, LAST_DIRECTION);
        visitor.field("guard_timer", shieldbearer->guardTimer);
        visitor.field("turn_timer", shieldbearer->turnTimer);
    }
    if (auto* sentry = dynamic_cast<EnemySentryModel*>(&enemy)) {
        visitor.field("turn_timer", sentry->turnTimer);
        visitor.field("shoot_timer", sentry->shootTimer);
    }
    if (auto* bulwark = dynamic_cast<EnemySecondBossModel*>(&enemy)) {
        visitor.field("roused", bulwark->roused);
        visitor.field("turn_timer", bulwark->turnTimer);
        visitor.field("attack_timer", bulwark->attackTimer);
        visitor.field("swing_timer", bulwark->swingTimer);
        visitor.enumeration("attack_facing", bulwark->attackFacing, LAST_DIRECTION);
        visitor.field("guard_timer", bulwark->guardTimer);
    }
    if (auto* gyre = dynamic_cast<EnemyThirdBossModel*>(&enemy)) {
        visitor.field("roused", gyre->roused);
        visitor.field("turn_timer", gyre->turnTimer);
        visitor.field("shoot_timer", gyre->shootTimer);
        visitor.field("volleys_left", gyre->volleysLeft);
        visitor.field("overheat_timer", gyre->overheatTimer);
    }
}

}  // namespace

namespace GameObjectFields {

void visit(GameObjectModel& object, StateFieldVisitor& visitor) {
    visitor.enumeration("type", object.type, GAME_OBJECT_TYPE_ROOM_EXIT);
    visitor.field("marked_for_removal", object.markedForRemoval);
    if (auto* entity = dynamic_cast<MovingEntityModel*>(&object)) {
        visitMovingEntity(*entity, visitor);
    }
    if (auto* player = dynamic_cast<PlayerModel*>(&object)) {
        visitPlayer(*player, visitor);
    }
    if (auto* enemy = dynamic_cast<EnemyModel*>(&object)) {
        visitEnemy(*enemy, visitor);
    }
    if (auto* shot = dynamic_cast<ProjectileModel*>(&object)) {
        visitor.field("last_position", shot->lastPosition);
        visitor.field("position", shot->position);
        visitor.field("direction", shot->direction);
        visitor.field("radius", shot->radius);
        visitor.field("speed", shot->speed);
        visitor.field("range", shot->range);
        visitor.field("distance_travelled", shot->distanceTravelled);
        visitor.field("hurts_player", shot->hurtsPlayer);
        visitor.field("damage", shot->damage);
        visitor.field("knockback", shot->knockback);
    }
    if (auto* swing = dynamic_cast<SwordSwingModel*>(&object)) {
        visitor.field("step_count", swing->stepCount);
        visitor.field("progress", swing->progress);
        GameObjectModel* owner = swing->owner;
        visitor.reference("owner", owner);
        visitor.field("position", swing->position);
        visitor.enumeration("facing", swing->facing, LAST_DIRECTION);
        visitor.field("hurts_player", swing->hurtsPlayer);
        visitor.field("damage", swing->damage);
        visitor.field("knockback", swing->knockback);
        visitor.field("inner_radius", swing->innerRadius);
        visitor.field("reach", swing->reach);
        visitor.field("width_scale", swing->widthScale);
        visitor.field("duration", swing->duration);
    }
    if (auto* heal = dynamic_cast<HealPowerupModel*>(&object)) {
        visitor.field("rank", heal->rank);
        visitor.field("amount", heal->amount);
        visitor.field("radius", heal->radius);
        visitor.field("position", heal->position);
    }
    if (auto* key = dynamic_cast<DungeonKeyModel*>(&object)) {
        visitor.field("key_id", key->keyId);
        visitor.field("position", key->position);
    }
    if (auto* door = dynamic_cast<DungeonDoorModel*>(&object)) {
        visitor.field("key_id", door->keyId);
        visitor.field("bounds", door->bounds);
    }
    if (auto* rankUp = dynamic_cast<RankUpPowerupModel*>(&object)) {
        visitor.field("position", rankUp->position);
    }
    if (auto* staircase = dynamic_cast<StaircaseModel*>(&object)) {
        visitor.field("position", staircase->position);
        visitor.field("down", staircase->down);
    }
    if (auto* exit = dynamic_cast<RoomExitModel*>(&object)) {
        visitor.field("name", exit->name);
        visitor.field("bounds", exit->bounds);
    }
}

std::unique_ptr<GameObjectModel> createBlank(GameObjectType type, int32_t subtype,
                                             DungeonRoomStateModel* room) {
    const CompassDirection north = CompassDirection::NORTH;
    const Vector2f origin{0.0f, 0.0f};
    switch (type) {
        case GAME_OBJECT_TYPE_PLAYER:
            switch (subtype) {
                case PLAYER_CLASS_BERSERKER:
                    return PlayerBerserkerModel::create(room, north, origin);
                case PLAYER_CLASS_RANGER:
                    return PlayerRangerModel::create(room, north, origin);
                case PLAYER_CLASS_SPY:
                    return PlayerSpyModel::create(room, north, origin);
                case PLAYER_CLASS_DUELIST:
                    return PlayerDuelistModel::create(room, north, origin);
                case PLAYER_CLASS_SPEEDSTER:
                    return PlayerSpeedsterModel::create(room, north, origin);
                default:
                    return nullptr;
            }
        case GAME_OBJECT_TYPE_ENEMY: {
            // Every kind of enemy as a room file would place it; its fields are read after.
            EnemySpawn spawn;
            spawn.type = subtype;
            return GameStateModel::createEnemy(spawn, room);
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
