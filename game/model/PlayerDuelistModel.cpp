/*
 * Gives the player a sword swing, a block held as the special action, and a stronger counterblow
 * after a successful block. takeDamage opens the riposte window, update counts it down, and
 * startAttack spends it. Attack and block each store the facing they began with, and update
 * applies them after the base step, the block last. Blocking also lowers maxSpeed, so the flag and
 * the limit must change together.
 */
#include "game/model/PlayerDuelistModel.h"

#include <algorithm>

#include "game/model/StateFieldVisitor.h"

namespace {

// By rank; the attack timer is the swing's duration.
constexpr PlayerSwing SWINGS[] = {
    {1, 32, 0.125f, 0.5f, 2.0f, 0.625f},
    {2, 28, 0.125f, 0.5f, 2.125f, 0.625f},
    {3, 26, 0.125f, 0.5f, 2.25f, 0.625f},
};
// By rank, like SWINGS; a riposte deals this damage in place of the swing's own, not on top of it.
constexpr int32_t RIPOSTE_DAMAGES[] = {3, 5, 8};

// Slightly below zero so that blows from exactly beside count as from the front.
constexpr float FRONT_THRESHOLD = -0.00001f;

}  // namespace

PlayerDuelistModel::PlayerDuelistModel(DungeonRoomStateModel* roomState, CompassDirection facing,
                                       Vector2f position)
    : PlayerModel(roomState, facing, position) {
    playerClass = PLAYER_CLASS_DUELIST;
    maxSpeed = MAX_SPEED;
}

PlayerDuelistModel::PlayerDuelistModel(const PlayerDuelistModel& source)
    : PlayerModel(source),
      attackTimer(source.attackTimer),
      attackFacing(source.attackFacing),
      blocking(source.blocking),
      blockFacing(source.blockFacing),
      riposteTimer(source.riposteTimer) {
    playerClass = PLAYER_CLASS_DUELIST;
    // The base copy resets maxSpeed, so it is worked out again from the copied flag; a copy made
    // during a block must stay slow.
    maxSpeed = blocking ? BLOCKING_MAX_SPEED : MAX_SPEED;
}

std::unique_ptr<GameObjectModel> PlayerDuelistModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new PlayerDuelistModel(*this));
}

void PlayerDuelistModel::update() {
    PlayerModel::update();
    if (attackTimer > 0) {
        --attackTimer;
        facing = attackFacing;
    }
    if (riposteTimer > 0) {
        --riposteTimer;
    }
    // Last, so that a held block fixes the facing.
    if (blocking) {
        facing = blockFacing;
    }
}

bool PlayerDuelistModel::atRest() const {
    return attackTimer == 0 && PlayerModel::atRest();
}

void PlayerDuelistModel::startAttack() {
    // Unlike the other classes, the Duelist can answer while still protected after a hit.
    if (attackTimer != 0) {
        return;
    }
    const PlayerSwing& swing = SWINGS[rankIndex()];
    attackFacing = facing;
    attackTimer = swing.duration;
    swingSword(swing, riposteTimer > 0 ? RIPOSTE_DAMAGES[rankIndex()] : swing.damage);
    // Cleared only after the swing has read it, so one block pays for one riposte and the next
    // swing deals normal damage.
    riposteTimer = 0;
    eventDispatcher.dispatchEvent(PLAYER_EVENT_ATTACK);
}

void PlayerDuelistModel::startSpecialAction() {
    blocking = true;
    maxSpeed = BLOCKING_MAX_SPEED;
    // Fixes the guard's direction at the moment the block starts; turning needs a new block.
    blockFacing = facing;
}

void PlayerDuelistModel::stopSpecialAction() {
    blocking = false;
    maxSpeed = MAX_SPEED;
}

void PlayerDuelistModel::knockedBack(Vector2f impulse) {
    PlayerModel::knockedBack(impulse * BLOCK_KNOCKBACKS[rankIndex()]);
}

void PlayerDuelistModel::takeDamage(int32_t damage, CompassDirection from) {
    // The dot product is 1 for a blow from straight ahead, 0 from the side and -1 from behind. The
    // small margin also absorbs rounding when diagonal directions are at right angles.
    bool fromFront =
        compassDirectionVector(facing).dot(compassDirectionVector(from)) > FRONT_THRESHOLD;
    // A running swing opens the guard, so the block counts only between attacks.
    if (blocking && attackTimer == 0 && fromFront) {
        // The floor of 0 keeps a weak blow from turning into healing: 2 damage with 3 absorbed
        // would otherwise be -1.
        PlayerModel::takeDamage(std::max(damage - BLOCK_ABSORBS[rankIndex()], 0), from);
        // Set after the base call so that this value stands, whatever that call left in the timer.
        invulnerableTimer = BLOCKED_INVULNERABLE_STEPS;
        riposteTimer = RIPOSTE_STEPS;
    } else {
        PlayerModel::takeDamage(damage, from);
        // A blow that gets past the guard also ends a riposte still waiting.
        riposteTimer = 0;
    }
}

PlayerModel::SpecialStatus PlayerDuelistModel::specialStatus() const {
    // The block has no recharge, so it is either held or ready.
    return {blocking ? SpecialState::ACTIVE : SpecialState::READY, 1.0f};
}

void PlayerDuelistModel::visitFields(StateFieldVisitor& visitor) {
    PlayerModel::visitFields(visitor);
    visitor.field("attack_timer", attackTimer);
    visitor.enumeration("attack_facing", attackFacing, LAST_COMPASS_DIRECTION);
    visitor.field("blocking", blocking);
    visitor.enumeration("block_facing", blockFacing, LAST_COMPASS_DIRECTION);
    visitor.field("riposte_timer", riposteTimer);
}
