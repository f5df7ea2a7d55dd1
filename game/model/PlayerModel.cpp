/*
 * Carries out what the player classes have in common: the per-step countdowns, what a player can
 * touch, and what each touch does to it. wouldCollide filters contacts by type and state, and
 * collisionInternal then reacts to the ones that pass. A blow goes first through the virtual
 * knockedBack and then through the virtual takeDamage, so a derived class can change either half.
 * Results leave through eventDispatcher, with data that lives on the caller's stack and is valid
 * only during the dispatch.
 */
#include "game/model/PlayerModel.h"

#include <algorithm>

#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/StateFieldVisitor.h"
#include "game/model/SwordSwingModel.h"

namespace {

// Both constructors call this, so a copy also starts from these base values. A derived class with
// its own limits has to set them again in each of its constructors.
void setPlayerMotion(PlayerModel& player) {
    player.acceleration = PlayerModel::ACCELERATION;
    player.deceleration = PlayerModel::DECELERATION;
    player.maxSpeed = PlayerModel::MAX_SPEED;
}

// The direction a shot flying along `direction` came from.
CompassDirection opposite(CompassDirection direction) {
    // The values run round the compass in eighths, so a half turn is 4 and the remainder wraps it:
    // 6 becomes (6 + 4) % 8 = 2.
    return static_cast<CompassDirection>((static_cast<int32_t>(direction) + 4) % 8);
}

}  // namespace

PlayerModel::PlayerModel(DungeonRoomStateModel* roomState, CompassDirection facing,
                         Vector2f position)
    : MovingEntityModel(roomState), inventory(InventoryModel::create()) {
    type = GAME_OBJECT_TYPE_PLAYER;
    this->facing = facing;
    this->position = position;
    setPlayerMotion(*this);
}

// The inventory is owned through a unique_ptr, so the copy gets its own and the source must have
// one. currentAttacker_ is left out because it is filled only while a blow is being dealt.
PlayerModel::PlayerModel(const PlayerModel& source)
    : MovingEntityModel(source),
      playerClass(source.playerClass),
      inventory(source.inventory->copy()),
      rank(source.rank),
      maxHealth(source.maxHealth),
      health(source.health),
      invulnerableTimer(source.invulnerableTimer),
      exited(source.exited),
      arrivalExit(source.arrivalExit),
      arrivalLanding(source.arrivalLanding) {
    setPlayerMotion(*this);
}

std::unique_ptr<GameObjectModel> PlayerModel::copy() const {
    // The copy constructor is protected, which std::make_unique could not reach.
    return std::unique_ptr<GameObjectModel>(new PlayerModel(*this));
}

void PlayerModel::update() {
    if (arrivalExit) {
        const Rect4f box = Rect4f::centredOn(position, radius * 2.0f, radius * 2.0f);
        const Rect4f& landing = arrivalLanding;
        // True when the boxes are apart on either axis; boxes that merely share an edge count as
        // apart. The test uses the position from before this step's motion.
        if (box.right <= landing.left || box.left >= landing.right || box.top <= landing.bottom ||
            box.bottom >= landing.top) {
            arrivalExit = Atom();
            arrivalLanding = Rect4f();
        }
    }
    MovingEntityModel::update();
    exited = false;
    if (invulnerableTimer > 0) {
        --invulnerableTimer;
    }
}

bool PlayerModel::atRest() const {
    // A running countdown still changes the player's state, so it does not count as rest even when
    // nothing moves.
    return invulnerableTimer == 0 && MovingEntityModel::atRest();
}

bool PlayerModel::wouldCollide(const GameObjectModel& other) const {
    // A dead player stays in the room until it is removed, but touches nothing more.
    if (markedForRemoval) {
        return false;
    }
    switch (other.type) {
        case GAME_OBJECT_TYPE_PLAYER:
        // Enemies stay solid during the invulnerability; collisionInternal checks the timer itself
        // before a touch does damage.
        case GAME_OBJECT_TYPE_ENEMY:
        case GAME_OBJECT_TYPE_DUNGEON_DOOR:
        case GAME_OBJECT_TYPE_HEAL_POWERUP:
        case GAME_OBJECT_TYPE_DUNGEON_KEY:
            return true;
        case GAME_OBJECT_TYPE_SWORD_SWING:
            return invulnerableTimer == 0 && static_cast<const SwordSwingModel&>(other).hurtsPlayer;
        case GAME_OBJECT_TYPE_PROJECTILE:
            return invulnerableTimer == 0 && static_cast<const ProjectileModel&>(other).hurtsPlayer;
        case GAME_OBJECT_TYPE_RANK_UP_POWERUP:
            // Ignoring the gem at the top rank keeps rank from passing MAX_RANK, as the reaction
            // below raises it unchecked.
            return rank < MAX_RANK;
        case GAME_OBJECT_TYPE_ROOM_EXIT:
            return !exited;
        default:
            return false;
    }
}

void PlayerModel::collisionInternal(const GameObjectModel* other, CollisionRecord record,
                                    float timeslice) {
    MovingEntityModel::collisionInternal(other, record, timeslice);
    if (other == nullptr) {
        return;
    }
    Vector2f normal = record.normal;
    switch (other->type) {
        case GAME_OBJECT_TYPE_SWORD_SWING: {
            // The blade's normal is the swinger's facing: the player flies along it.
            const auto& swing = static_cast<const SwordSwingModel&>(*other);
            // Subtracting the velocity makes the blow replace the motion instead of adding to it.
            // With velocity (0.04, 0), normal (0, 1) and knockback 0.03 the impulse is (-0.04,
            // 0.03), which leaves (0, 0.03).
            knockedBack(normal * swing.knockback - velocity);
            // The cast gives null when the owner is not an enemy, and the source then stays empty.
            // It must be set before takeDamage, which copies it into the event data.
            if (const auto* enemy = dynamic_cast<const EnemyModel*>(swing.owner)) {
                currentAttacker_ = {enemy->enemyType, enemy->rank, false};
            }
            takeDamage(swing.damage, compassDirectionFromVector(-normal));
            // Cleared at once, or a later blow without a source, such as a body contact, would be
            // credited to this enemy.
            currentAttacker_ = {};
            break;
        }
        case GAME_OBJECT_TYPE_PROJECTILE: {
            const auto& shot = static_cast<const ProjectileModel&>(*other);
            // The push follows the shot's flight and not the contact normal, so a glancing hit
            // throws the player the same way as a full one.
            knockedBack(shot.direction * shot.knockback - velocity);
            currentAttacker_ = shot.shooter;
            takeDamage(shot.damage, opposite(compassDirectionFromVector(shot.direction)));
            currentAttacker_ = {};
            break;
        }
        case GAME_OBJECT_TYPE_ENEMY: {
            // A body that hurts to touch (a charger in its rush) throws the player off it.
            const auto* enemy = dynamic_cast<const EnemyModel*>(other);
            const int32_t damage = enemy != nullptr ? enemy->contactDamage() : 0;
            if (damage > 0 && invulnerableTimer == 0) {
                // The normal points towards the enemy: the throw goes against it, and the blow
                // came from along it.
                knockedBack(normal * -enemy->contactKnockback() - velocity);
                takeDamage(damage, compassDirectionFromVector(normal));
            }
            break;
        }
        case GAME_OBJECT_TYPE_DUNGEON_DOOR:
            // The door decides on its side whether it opens; it still sees this key.
            inventory->useKey(
                static_cast<uint32_t>(static_cast<const DungeonDoorModel&>(*other).keyId));
            break;
        case GAME_OBJECT_TYPE_HEAL_POWERUP: {
            int32_t amount = static_cast<const HealPowerupModel&>(*other).amount;
            // The limit caps the gain: 18 of 20 plus 5 gives 20.
            health = std::min(health + amount, maxHealth);
            PlayerEventData data{this, amount};
            eventDispatcher.dispatchEvent(PLAYER_EVENT_HEALED, &data);
            break;
        }
        case GAME_OBJECT_TYPE_DUNGEON_KEY: {
            int32_t keyId = static_cast<const DungeonKeyModel&>(*other).keyId;
            inventory->addItem(INVENTORY_ITEM_KEY, static_cast<uint32_t>(keyId));
            PlayerEventData data{this, keyId};
            eventDispatcher.dispatchEvent(PLAYER_EVENT_GOT_KEY, &data);
            break;
        }
        case GAME_OBJECT_TYPE_RANK_UP_POWERUP: {
            // Health limits 20, 30, 45.
            int32_t gain = 10 + 5 * rank;
            // The gain is worked out from the old rank: 10 at rank 0, 15 at rank 1. Health rises
            // by the same amount, so missing health stays missing: 12 of 20 becomes 22 of 30.
            maxHealth += gain;
            health += gain;
            ++rank;
            // Sent after the rank has risen, because listeners such as the speedster look up their
            // tables by the new rank.
            eventDispatcher.dispatchEvent(PLAYER_EVENT_RANK_UP, this);
            break;
        }
        case GAME_OBJECT_TYPE_ROOM_EXIT: {
            Atom name = static_cast<const RoomExitModel&>(*other).name;
            if (!takesExit(name, normal)) {
                // Removes only the part of the velocity along the normal, so the player slides
                // along the refused exit: (0.03, 0.04) against normal (0, 1) becomes (0.03, 0).
                velocity = velocity - normal * normal.dot(velocity);
                break;
            }
            eventDispatcher.dispatchEvent(PLAYER_EVENT_EXITED, &name);
            exited = true;
            break;
        }
        default:
            break;
    }
}

bool PlayerModel::takesExit(Atom exitName, Vector2f normal) const {
    // Uses the held direction and not the velocity, so being thrown at an exit does not count.
    // Steering diagonally into it does: (1, 1) against (0, 1) gives 1, while moving along its face
    // gives 0.
    const float steering =
        static_cast<float>(moveX) * normal.x + static_cast<float>(moveY) * normal.y;
    return steering > 0.0f && !(arrivalExit && exitName == arrivalExit);
}

// The landing is the smallest box around both the player and the exit, so it also covers a gap
// between them: spans 0 to 1 and 2 to 3 give 0 to 3. The player must already stand at its arrival
// point.
void PlayerModel::arrivedBy(Atom exitName, Rect4f exitBounds) {
    const Rect4f box = Rect4f::centredOn(position, radius * 2.0f, radius * 2.0f);
    arrivalExit = exitName;
    arrivalLanding = {std::min(box.left, exitBounds.left), std::max(box.right, exitBounds.right),
                      std::min(box.bottom, exitBounds.bottom), std::max(box.top, exitBounds.top)};
}

void PlayerModel::spotted(EnemyModel*) {}

void PlayerModel::knockedBack(Vector2f impulse) {
    velocity = velocity + impulse;
}

void PlayerModel::takeDamage(int32_t damage, CompassDirection) {
    // Health is not held at 0, so a strong blow can leave it negative. The side is ignored here
    // and matters only to overrides.
    health -= damage;
    invulnerableTimer = INVULNERABLE_STEPS;
    PlayerEventData data{this, damage, currentAttacker_};
    if (health <= 0) {
        // Marked before the dispatch, so listeners already see the player as removed.
        markedForRemoval = true;
        eventDispatcher.dispatchEvent(PLAYER_EVENT_DEATH, &data);
    } else {
        eventDispatcher.dispatchEvent(PLAYER_EVENT_HIT, &data);
    }
}

// The damage comes from the second argument and swing.damage is not read, so a caller can strike
// harder with the same sword.
void PlayerModel::swingSword(const PlayerSwing& swing, int32_t damage) {
    roomState->addObject(SwordSwingModel::create(roomState, this, false, damage, swing.duration,
                                                 swing.knockback, swing.innerRadius, swing.reach,
                                                 swing.widthScale));
}

void PlayerModel::visitFields(StateFieldVisitor& visitor) {
    MovingEntityModel::visitFields(visitor);
    // The last enumerator is passed as the upper bound, so a class added after it needs this line
    // changed.
    visitor.enumeration("player_class", playerClass, PLAYER_CLASS_SPEEDSTER);
    visitor.field("inventory", inventory);
    visitor.field("rank", rank);
    visitor.field("max_health", maxHealth);
    visitor.field("health", health);
    visitor.field("invulnerable_timer", invulnerableTimer);
    visitor.field("exited", exited);
    visitor.field("arrival_exit", arrivalExit);
    visitor.field("arrival_landing", arrivalLanding);
}
