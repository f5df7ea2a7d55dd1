/*
 * Charges each step to a room by comparing a snapshot taken before the step with the model after
 * it. The snapshot holds the room's name, the player's health and the living enemies, so
 * beforeStep must run right before the step that afterStep counts.
 */
#include "tools/replay/RoomReport.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/PlayerModel.h"

RoomReport::Room& RoomReport::roomNamed(Atom name) {
    for (Room& room : rooms_) {
        if (room.name == name.c_str()) {
            return room;
        }
    }
    // Both vectors grow together, so one index serves a room in each. The returned reference holds
    // until the next room is added.
    rooms_.push_back({name.c_str()});
    fought_.emplace_back();
    return rooms_.back();
}

std::vector<RoomReport::EnemyHealth> RoomReport::enemiesOf(const GameStateModel& model) {
    std::vector<EnemyHealth> enemies;
    for (const auto& object : model.currentRoomState->objects) {
        if (object->type == GAME_OBJECT_TYPE_ENEMY && !object->markedForRemoval) {
            const auto& enemy = static_cast<const EnemyModel&>(*object);
            enemies.push_back({enemy.startPosition.x, enemy.startPosition.y, enemy.health});
        }
    }
    return enemies;
}

void RoomReport::beforeStep(const GameStateModel& model) {
    if (model.currentRoomState == nullptr) {
        return;  // a game without a room has nothing to count
    }
    roomBefore_ = model.currentRoomState->name;
    healthBefore_ = model.player != nullptr ? model.player->health : -1;
    enemiesBefore_ = enemiesOf(model);
}

void RoomReport::afterStep(const GameStateModel& model) {
    if (model.currentRoomState == nullptr) {
        return;
    }
    // The step counts for the room it began in.
    Room& room = roomNamed(roomBefore_);
    room.steps++;
    if (healthBefore_ >= 0) {
        // A player who is gone lost all the health left: 3 before the step adds 3 damage and one
        // death.
        if (model.player == nullptr) {
            room.damageTaken += healthBefore_;
            room.deaths++;
        } else if (model.player->health < healthBefore_) {
            room.damageTaken += healthBefore_ - model.player->health;
        }
    }
    // The enemies now listed belong to another room, and comparing them would make the old room's
    // enemies all look killed.
    if (!(model.currentRoomState->name == roomBefore_)) {
        return;
    }
    // An enemy that lost health, or left the room (killed), was fought.
    std::vector<EnemyHealth> enemiesAfter = enemiesOf(model);
    auto& fought = fought_[static_cast<size_t>(&room - rooms_.data())];
    for (const EnemyHealth& before : enemiesBefore_) {
        // Stays true when no enemy with this start position is left. With 4 health before, 4 after
        // means unhurt and 3 means hurt.
        bool hurt = true;
        for (const EnemyHealth& after : enemiesAfter) {
            if (after.x == before.x && after.y == before.y) {
                hurt = after.health < before.health;
                break;
            }
        }
        if (hurt) {
            fought.emplace(before.x, before.y);
        }
    }
    room.enemiesFought = static_cast<uint32_t>(fought.size());
}
