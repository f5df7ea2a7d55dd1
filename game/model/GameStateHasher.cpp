#include "game/model/GameStateHasher.h"

#include "framework/Lookup3.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/EnemyChargerModel.h"
#include "game/model/EnemyFirstBossModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/EnemyRangerModel.h"
#include "game/model/EnemySecondBossModel.h"
#include "game/model/EnemySentryModel.h"
#include "game/model/EnemyShieldbearerModel.h"
#include "game/model/EnemyThirdBossModel.h"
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
#include "game/model/SwordSwingModel.h"

namespace {

void addInventory(GameStateHasher& hasher, const InventoryModel* inventory) {
    hasher.add(inventory != nullptr ? static_cast<uint64_t>(inventory->itemCount()) : ~0ull);
    if (inventory != nullptr) {
        for (const InventoryItem& item : inventory->items) {
            hasher.add(item.type);
            hasher.add(item.value);
        }
    }
}

void addMovingEntity(GameStateHasher& hasher, const MovingEntityModel& entity) {
    hasher.add(entity.lastPosition);
    hasher.add(entity.position);
    hasher.add(entity.velocity);
    hasher.add(entity.facing);
    hasher.add(entity.moveX);
    hasher.add(entity.moveY);
    hasher.add(entity.faceX);
    hasher.add(entity.faceY);
    hasher.add(entity.releaseTimerX);
    hasher.add(entity.releaseTimerY);
    hasher.add(entity.radius);
    hasher.add(entity.acceleration);
    hasher.add(entity.deceleration);
    hasher.add(entity.maxSpeed);
    hasher.add(entity.inertia);
}

void addPlayer(GameStateHasher& hasher, const PlayerModel& player) {
    hasher.add(player.playerClass);
    addInventory(hasher, player.inventory.get());
    hasher.add(player.rank);
    hasher.add(player.maxHealth);
    hasher.add(player.health);
    hasher.add(player.invulnerableTimer);
    hasher.add(player.exited);
    hasher.add(player.arrivalExit);
    hasher.add(player.arrivalLanding);
    if (auto* berserker = dynamic_cast<const PlayerBerserkerModel*>(&player)) {
        hasher.add(berserker->attackTimer);
        hasher.add(berserker->attackFacing);
    }
    if (auto* ranger = dynamic_cast<const PlayerRangerModel*>(&player)) {
        hasher.add(ranger->attackTimer);
        hasher.add(ranger->aimLocked);
        hasher.add(ranger->lockedFacing);
    }
    if (auto* spy = dynamic_cast<const PlayerSpyModel*>(&player)) {
        hasher.add(spy->attackTimer);
        hasher.add(spy->attackFacing);
        hasher.add(spy->stealthed);
        hasher.add(spy->exposedTimer);
    }
    if (auto* duelist = dynamic_cast<const PlayerDuelistModel*>(&player)) {
        hasher.add(duelist->attackTimer);
        hasher.add(duelist->attackFacing);
        hasher.add(duelist->blocking);
        hasher.add(duelist->blockFacing);
        hasher.add(duelist->riposteTimer);
    }
    if (auto* speedster = dynamic_cast<const PlayerSpeedsterModel*>(&player)) {
        hasher.add(speedster->attackTimer);
        hasher.add(speedster->dashDamage);
        hasher.add(speedster->dashPush);
    }
}

void addEnemy(GameStateHasher& hasher, const EnemyModel& enemy) {
    hasher.add(enemy.startPosition);
    hasher.add(enemy.startFacing);
    hasher.add(enemy.enemyType);
    hasher.add(enemy.rank);
    addInventory(hasher, enemy.inventory.get());
    hasher.add(static_cast<uint64_t>(enemy.patrolRoute.size()));
    for (Vector2f waypoint : enemy.patrolRoute) {
        hasher.add(waypoint);
    }
    hasher.add(static_cast<uint64_t>(enemy.patrolWaypointIndex));
    hasher.add(enemy.maxHealth);
    hasher.add(enemy.health);
    hasher.add(enemy.knockbackResistance);
    hasher.add(enemy.invulnerableTimer);
    hasher.add(enemy.lastHitHarmless);
    hasher.add(enemy.hitTimer);
    hasher.add(enemy.aiTimer);
    hasher.add(enemy.playerInSight);
    hasher.add(enemy.lastSeenPlayerPosition);
    hasher.add(static_cast<uint64_t>(enemy.path.size()));
    for (int32_t tile : enemy.path) {
        hasher.add(tile);
    }
    hasher.add(static_cast<uint64_t>(enemy.pathPosition));
    hasher.add(enemy.patrolSightDistance);
    hasher.add(enemy.alertSightDistance);
    hasher.add(enemy.stealthDetectionDistance);
    hasher.add(enemy.aiState);
    hasher.add(enemy.alertTimer);
    hasher.add(enemy.searchTimer);
    if (auto* berserker = dynamic_cast<const EnemyBerserkerModel*>(&enemy)) {
        hasher.add(berserker->attackTimer);
        hasher.add(berserker->attackFacing);
    }
    if (auto* ranger = dynamic_cast<const EnemyRangerModel*>(&enemy)) {
        hasher.add(ranger->attackTimer);
        hasher.add(ranger->shotsLeft);
        hasher.add(ranger->strafeTimer);
    }
    if (auto* boss = dynamic_cast<const EnemyFirstBossModel*>(&enemy)) {
        hasher.add(boss->shotsBeforeBreak);
        hasher.add(boss->breakTimer);
        hasher.add(boss->shootTimer);
        hasher.add(boss->attackFacing);
        hasher.add(boss->swingTimer);
    }
    if (auto* charger = dynamic_cast<const EnemyChargerModel*>(&enemy)) {
        hasher.add(charger->phase);
        hasher.add(charger->phaseTimer);
        hasher.add(charger->rushDirection);
    }
    if (auto* shieldbearer = dynamic_cast<const EnemyShieldbearerModel*>(&enemy)) {
        hasher.add(shieldbearer->attackTimer);
        hasher.add(shieldbearer->attackFacing);
        hasher.add(shieldbearer->guardTimer);
        hasher.add(shieldbearer->turnTimer);
    }
    if (auto* sentry = dynamic_cast<const EnemySentryModel*>(&enemy)) {
        hasher.add(sentry->turnTimer);
        hasher.add(sentry->shootTimer);
    }
    if (auto* bulwark = dynamic_cast<const EnemySecondBossModel*>(&enemy)) {
        hasher.add(bulwark->roused);
        hasher.add(bulwark->turnTimer);
        hasher.add(bulwark->attackTimer);
        hasher.add(bulwark->swingTimer);
        hasher.add(bulwark->attackFacing);
        hasher.add(bulwark->guardTimer);
    }
    if (auto* gyre = dynamic_cast<const EnemyThirdBossModel*>(&enemy)) {
        hasher.add(gyre->roused);
        hasher.add(gyre->turnTimer);
        hasher.add(gyre->shootTimer);
        hasher.add(gyre->volleysLeft);
        hasher.add(gyre->overheatTimer);
    }
}

// The list position of `object` in `room`, or -1.
int64_t positionIn(const DungeonRoomStateModel* room, const GameObjectModel* object) {
    if (room != nullptr && object != nullptr) {
        for (size_t index = 0; index < room->objectCount(); index++) {
            if (room->objectAtIndex(index) == object) {
                return static_cast<int64_t>(index);
            }
        }
    }
    return -1;
}

}  // namespace

void GameStateHasher::add(Atom atom) {
    std::string_view text = atom.view();
    add(atom ? static_cast<uint64_t>(text.size()) : ~0ull);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void GameStateHasher::addRoom(const DungeonRoomStateModel& room) {
    add(room.name);
    add(room.width);
    add(room.height);
    for (const DungeonTile& tile : room.tiles) {
        add(tile.type);
        add(tile.name);
    }
    add(static_cast<uint64_t>(room.objectCount()));
    for (size_t index = 0; index < room.objectCount(); index++) {
        addObject(*room.objectAtIndex(index), &room);
    }
}

void GameStateHasher::addObject(const GameObjectModel& object, const DungeonRoomStateModel* room) {
    add(object.type);
    add(object.markedForRemoval);
    if (auto* entity = dynamic_cast<const MovingEntityModel*>(&object)) {
        addMovingEntity(*this, *entity);
    }
    if (auto* player = dynamic_cast<const PlayerModel*>(&object)) {
        addPlayer(*this, *player);
    }
    if (auto* enemy = dynamic_cast<const EnemyModel*>(&object)) {
        addEnemy(*this, *enemy);
    }
    if (auto* shot = dynamic_cast<const ProjectileModel*>(&object)) {
        add(shot->lastPosition);
        add(shot->position);
        add(shot->direction);
        add(shot->radius);
        add(shot->speed);
        add(shot->range);
        add(shot->distanceTravelled);
        add(shot->hurtsPlayer);
        add(shot->damage);
        add(shot->knockback);
    }
    if (auto* swing = dynamic_cast<const SwordSwingModel*>(&object)) {
        add(swing->stepCount);
        add(swing->progress);
        add(positionIn(room, swing->owner));
        add(swing->position);
        add(swing->facing);
        add(swing->hurtsPlayer);
        add(swing->damage);
        add(swing->knockback);
        add(swing->innerRadius);
        add(swing->reach);
        add(swing->widthScale);
        add(swing->duration);
    }
    if (auto* heal = dynamic_cast<const HealPowerupModel*>(&object)) {
        add(heal->rank);
        add(heal->amount);
        add(heal->radius);
        add(heal->position);
    }
    if (auto* key = dynamic_cast<const DungeonKeyModel*>(&object)) {
        add(key->keyId);
        add(key->position);
    }
    if (auto* door = dynamic_cast<const DungeonDoorModel*>(&object)) {
        add(door->keyId);
        add(door->bounds);
    }
    if (auto* rankUp = dynamic_cast<const RankUpPowerupModel*>(&object)) {
        add(rankUp->position);
    }
    if (auto* staircase = dynamic_cast<const StaircaseModel*>(&object)) {
        add(staircase->position);
        add(staircase->down);
    }
    if (auto* exit = dynamic_cast<const RoomExitModel*>(&object)) {
        add(exit->name);
        add(exit->bounds);
    }
}

uint64_t GameStateHasher::hash() const {
    uint32_t primary = 0;
    uint32_t secondary = 0;
    hashlittle2(bytes_.data(), bytes_.size(), &primary, &secondary);
    return (static_cast<uint64_t>(primary) << 32) | secondary;
}
