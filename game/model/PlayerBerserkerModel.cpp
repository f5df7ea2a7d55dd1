/*
 * Gives the player a sword attack whose timer both blocks the next swing and locks the facing.
 * startAttack picks the swing for the current rank, stores the facing and starts the timer; update
 * then counts it down once per step. While it runs, the player may still steer and move but keeps
 * looking along the swing.
 */
#include "game/model/PlayerBerserkerModel.h"

#include "game/model/StateFieldVisitor.h"

namespace {

// By rank; the attack timer is the swing's duration.
constexpr PlayerSwing SWINGS[] = {
    {2, 25, 0.15625f, 0.5f, 2.25f, 0.5f},
    {3, 22, 0.171875f, 0.5f, 2.5f, 0.5f},
    {5, 20, 0.1875f, 0.5f, 2.75f, 0.5f},
};

}  // namespace

PlayerBerserkerModel::PlayerBerserkerModel(DungeonRoomStateModel* roomState,
                                           CompassDirection facing, Vector2f position)
    : PlayerModel(roomState, facing, position) {
    playerClass = PLAYER_CLASS_BERSERKER;
    maxSpeed = MAX_SPEED;
}

PlayerBerserkerModel::PlayerBerserkerModel(const PlayerBerserkerModel& source)
    : PlayerModel(source), attackTimer(source.attackTimer), attackFacing(source.attackFacing) {
    playerClass = PLAYER_CLASS_BERSERKER;
    // The copy constructor of MovingEntityModel puts maxSpeed back to its default of 0.01, so a
    // copy would crawl without this line.
    maxSpeed = MAX_SPEED;
}

std::unique_ptr<GameObjectModel> PlayerBerserkerModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new PlayerBerserkerModel(*this));
}

void PlayerBerserkerModel::update() {
    // The base step goes first, as its steering may turn the player; the stored facing then
    // overrides it, including on the step where the timer reaches 0.
    PlayerModel::update();
    if (attackTimer > 0) {
        --attackTimer;
        facing = attackFacing;
    }
}

bool PlayerBerserkerModel::atRest() const {
    // A player standing still in mid-swing is not at rest, since the timer still has to run down.
    return attackTimer == 0 && PlayerModel::atRest();
}

void PlayerBerserkerModel::startAttack() {
    if (attackTimer != 0 || invulnerableTimer != 0) {
        return;
    }
    const PlayerSwing& swing = SWINGS[rankIndex()];
    attackFacing = facing;
    attackTimer = swing.duration;
    swingSword(swing, swing.damage);
    eventDispatcher.dispatchEvent(PLAYER_EVENT_ATTACK);
}

void PlayerBerserkerModel::visitFields(StateFieldVisitor& visitor) {
    PlayerModel::visitFields(visitor);
    visitor.field("attack_timer", attackTimer);
    visitor.enumeration("attack_facing", attackFacing, LAST_COMPASS_DIRECTION);
}
