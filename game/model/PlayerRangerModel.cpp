/*
 * Turns the attack action into one or three projectiles and the special action into a toggled aim
 * lock. startAttack picks the volley by rank, derives speed and range from the player's motion
 * along its facing, and adds the shots to the room. The lock works by writing the stored facing
 * back after each base update, which lets the player move one way and shoot another. That also
 * makes backward motion count against a shot.
 */
#include "game/model/PlayerRangerModel.h"

#include <numbers>

#include "framework/PortableMath.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/StateFieldVisitor.h"

namespace {

// One rank's shots. With s the player's speed along its facing, a shot flies
// speedFactor × s + baseSpeed per step over rangeFactor × s / maxSpeed + baseRange.
struct Volley {
    int32_t shots;
    int32_t damage;
    float baseSpeed;
    float baseRange;
    float knockback;
    // Steps from one volley to the next.
    int32_t attackTimer;
};

// One row per rank from 0 to MAX_RANK; rankIndex clamps to that range, so raising MAX_RANK needs
// another row.
constexpr Volley VOLLEYS[] = {
    {1, 1, 0.125f, 7.0f, 0.03125f, 12},
    {1, 2, 0.140625f, 8.0f, 0.046875f, 10},
    {3, 3, 0.15625f, 8.5f, 0.046875f, 8},
};
constexpr float SPEED_FACTOR = 0.5f;
constexpr float RANGE_FACTOR = 2.0f;

// Angle between the straight shot and each side shot of a spread.
constexpr float SPREAD = std::numbers::pi_v<float> / 32.0f;

}  // namespace

PlayerRangerModel::PlayerRangerModel(DungeonRoomStateModel* roomState, CompassDirection facing,
                                     Vector2f position)
    : PlayerModel(roomState, facing, position) {
    playerClass = PLAYER_CLASS_RANGER;
    // Has to follow the base constructor, which sets the common limit.
    maxSpeed = MAX_SPEED;
}

PlayerRangerModel::PlayerRangerModel(const PlayerRangerModel& source)
    : PlayerModel(source),
      attackTimer(source.attackTimer),
      aimLocked(source.aimLocked),
      lockedFacing(source.lockedFacing) {
    playerClass = PLAYER_CLASS_RANGER;
    // The base copy constructor resets the limit, so it is set again here.
    maxSpeed = MAX_SPEED;
}

std::unique_ptr<GameObjectModel> PlayerRangerModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new PlayerRangerModel(*this));
}

void PlayerRangerModel::update() {
    PlayerModel::update();
    if (attackTimer > 0) {
        --attackTimer;
    }
    if (aimLocked) {
        // Done after the base update, so that steering in this step cannot turn the player away
        // from the locked facing.
        facing = lockedFacing;
    }
}

bool PlayerRangerModel::atRest() const {
    return attackTimer == 0 && PlayerModel::atRest();
}

void PlayerRangerModel::startAttack() {
    if (attackTimer != 0 || invulnerableTimer != 0) {
        return;
    }
    const Volley& volley = VOLLEYS[rankIndex()];
    Vector2f forward = compassDirectionVector(facing);
    float angle = compassDirectionAngle(facing);
    // Negative when the player backs away from its facing, and 0 when it strafes straight
    // sideways.
    float forwardSpeed = velocity.dot(forward);
    float speed = SPEED_FACTOR * forwardSpeed + volley.baseSpeed;
    // At rank 0 and full speed forward the range is 2 + 7 = 9 and the speed 0.5 × 0.05859375 +
    // 0.125, about 0.154. Backing away at full speed gives 5 and about 0.096.
    float range = RANGE_FACTOR * forwardSpeed / maxSpeed + volley.baseRange;
    attackTimer = volley.attackTimer;

    // Each shot starts at the player's edge, `startAngle` clockwise from north.
    auto fire = [&](Vector2f direction, float startAngle) {
        auto shot = ProjectileModel::create(roomState, false, volley.damage, position, direction,
                                            speed, range, volley.knockback);
        Vector2f start =
            position + Vector2f{PortableMath::sin(startAngle), PortableMath::cos(startAngle)} *
                           (radius - shot->radius);
        // Both positions move to the edge together, so the shot does not seem to have travelled
        // there from the player's centre.
        shot->lastPosition = start;
        shot->position = start;
        roomState->addObject(std::move(shot));
    };
    // The side shots turn by 5.625 degrees each way, direction and starting point alike. All three
    // share one speed and range.
    if (volley.shots == 3) {
        fire(forward.rotate(-SPREAD), angle - SPREAD);
        fire(forward.rotate(SPREAD), angle + SPREAD);
    }
    fire(forward, angle);
    eventDispatcher.dispatchEvent(PLAYER_EVENT_SHOOT);
}

void PlayerRangerModel::startSpecialAction() {
    // Each press flips the lock and the release does nothing. Locking again takes the facing of
    // that moment.
    aimLocked = !aimLocked;
    if (aimLocked) {
        lockedFacing = facing;
        eventDispatcher.dispatchEvent(PLAYER_EVENT_RANGER_LOCK);
    }
}

PlayerModel::SpecialStatus PlayerRangerModel::specialStatus() const {
    // The aim lock is on or off; it needs no rest.
    return {aimLocked ? SpecialState::ACTIVE : SpecialState::READY, 1.0f};
}

void PlayerRangerModel::visitFields(StateFieldVisitor& visitor) {
    PlayerModel::visitFields(visitor);
    visitor.field("attack_timer", attackTimer);
    visitor.field("aim_locked", aimLocked);
    visitor.enumeration("locked_facing", lockedFacing, LAST_COMPASS_DIRECTION);
}
