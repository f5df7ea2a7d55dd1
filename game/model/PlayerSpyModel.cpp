/*
 * Runs the Spy's stab and stealth on top of PlayerModel, using one flag and two countdowns.
 * startAttack loads attackTimer, spotted and takeDamage load exposedTimer, and update lowers both
 * by one per step. While either is running, enterStealth refuses and specialStatus reports a
 * recovery. The flag also selects the speed table, so whatever changes it or the rank must refresh
 * maxSpeed through currentMaxSpeed.
 */
#include "game/model/PlayerSpyModel.h"

#include <algorithm>

#include "game/model/StateFieldVisitor.h"

namespace {

// By rank; the stab is shorter to repeat than the swing lasts.
constexpr PlayerSwing SWINGS[] = {
    {1, 18, 0.0625f, 0.625f, 1.75f, 0.375f},
    {2, 16, 0.078125f, 0.625f, 1.875f, 0.375f},
    {3, 14, 0.09375f, 0.625f, 2.0f, 0.375f},
};
constexpr int32_t STEALTH_DAMAGES[] = {5, 7, 11};
constexpr int32_t ATTACK_TIMERS[] = {15, 13, 11};

}  // namespace

PlayerSpyModel::PlayerSpyModel(DungeonRoomStateModel* roomState, CompassDirection facing,
                               Vector2f position)
    : PlayerModel(roomState, facing, position) {
    playerClass = PLAYER_CLASS_SPY;
    maxSpeed = currentMaxSpeed();
    eventDispatcher.registerForEvent<&PlayerSpyModel::rankUp>(PLAYER_EVENT_RANK_UP, this);
}

PlayerSpyModel::PlayerSpyModel(const PlayerSpyModel& source)
    : PlayerModel(source),
      attackTimer(source.attackTimer),
      attackFacing(source.attackFacing),
      stealthed(source.stealthed),
      exposedTimer(source.exposedTimer) {
    playerClass = PLAYER_CLASS_SPY;
    maxSpeed = currentMaxSpeed();
    // The handler is bound to `this`, so a copy has to register itself.
    eventDispatcher.registerForEvent<&PlayerSpyModel::rankUp>(PLAYER_EVENT_RANK_UP, this);
}

std::unique_ptr<GameObjectModel> PlayerSpyModel::copy() const {
    // make_unique cannot reach the protected copy constructor, hence the plain new.
    return std::unique_ptr<GameObjectModel>(new PlayerSpyModel(*this));
}

float PlayerSpyModel::currentMaxSpeed() const {
    return stealthed ? STEALTH_MAX_VELOCITIES[rankIndex()] : MAX_VELOCITIES[rankIndex()];
}

void PlayerSpyModel::update() {
    PlayerModel::update();
    if (attackTimer > 0) {
        --attackTimer;
        // Set after the base update, so a turn made during the stab does not last. The step that
        // brings the timer to 0 still holds the facing.
        facing = attackFacing;
    }
    if (exposedTimer > 0) {
        --exposedTimer;
    }
}

bool PlayerSpyModel::atRest() const {
    return attackTimer == 0 && exposedTimer == 0 && PlayerModel::atRest();
}

void PlayerSpyModel::startAttack() {
    if (attackTimer != 0 || invulnerableTimer != 0) {
        return;
    }
    const PlayerSwing& swing = SWINGS[rankIndex()];
    attackFacing = facing;
    attackTimer = ATTACK_TIMERS[rankIndex()];
    // The damage is picked before exitStealth clears the flag; the other way round, a stab from
    // stealth would do only swing.damage.
    swingSword(swing, stealthed ? STEALTH_DAMAGES[rankIndex()] : swing.damage);
    if (stealthed) {
        // Stabbing does not set exposedTimer, so at the lowest rank stealth is barred for the 15
        // steps of attackTimer, not for the 40 of an exposure.
        exitStealth();
    }
    eventDispatcher.dispatchEvent(PLAYER_EVENT_ATTACK);
}

void PlayerSpyModel::startSpecialAction() {
    if (stealthed) {
        exitStealth();
    } else {
        enterStealth();
    }
}

void PlayerSpyModel::spotted(EnemyModel*) {
    if (stealthed) {
        exitStealth();
    }
    // Restarts the countdown instead of adding to it, so repeated sightings never push it above
    // EXPOSED_STEPS.
    exposedTimer = EXPOSED_STEPS;
}

void PlayerSpyModel::takeDamage(int32_t damage, CompassDirection from) {
    PlayerModel::takeDamage(damage, from);
    exposedTimer = EXPOSED_STEPS;
    if (stealthed) {
        exitStealth();
    }
}

void PlayerSpyModel::enterStealth() {
    if (exposedTimer != 0 || attackTimer != 0) {
        return;
    }
    stealthed = true;
    maxSpeed = currentMaxSpeed();
    eventDispatcher.dispatchEvent(PLAYER_EVENT_SPY_SNEAK);
}

void PlayerSpyModel::exitStealth() {
    stealthed = false;
    maxSpeed = currentMaxSpeed();
}

bool PlayerSpyModel::rankUp(Atom, void*) {
    maxSpeed = currentMaxSpeed();
    return false;
}

PlayerModel::SpecialStatus PlayerSpyModel::specialStatus() const {
    if (stealthed) {
        return {SpecialState::ACTIVE, 1.0f};
    }
    // Stealth waits for the exposure to pass and the knife to be put away.
    if (exposedTimer != 0 || attackTimer != 0) {
        const float exposure = static_cast<float>(exposedTimer) / static_cast<float>(EXPOSED_STEPS);
        const float knife =
            static_cast<float>(attackTimer) / static_cast<float>(ATTACK_TIMERS[rankIndex()]);
        // The slower countdown decides. With exposedTimer at 10 of 40 and attackTimer at 12 of 15,
        // the fractions are 0.25 and 0.8, so the recovery stands at 0.2.
        return {SpecialState::RECOVERING, 1.0f - std::max(exposure, knife)};
    }
    return {SpecialState::READY, 1.0f};
}

void PlayerSpyModel::visitFields(StateFieldVisitor& visitor) {
    PlayerModel::visitFields(visitor);
    visitor.field("attack_timer", attackTimer);
    visitor.enumeration("attack_facing", attackFacing, LAST_COMPASS_DIRECTION);
    visitor.field("stealthed", stealthed);
    visitor.field("exposed_timer", exposedTimer);
}
