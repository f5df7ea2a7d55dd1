#pragma once

#include <cstdint>
#include <memory>

#include "game/model/PlayerModel.h"

// The Spy stabs with a short blade and can sneak in stealth: slower, noticed by enemies only
// close up, and stabbing far harder. Being seen, being hit or stabbing ends the stealth, and a
// Spy that was seen or hit cannot sneak again for a while.
class PlayerSpyModel : public PlayerModel {
  public:
    static constexpr float MAX_VELOCITIES[] = {0.05859375f, 0.0625f, 0.06640625f};
    static constexpr float STEALTH_MAX_VELOCITIES[] = {0.0390625f, 0.044921875f, 0.05078125f};
    // Steps after being seen or hit during which the Spy cannot enter stealth.
    static constexpr int32_t EXPOSED_STEPS = 40;

    // Steps until the next stab is possible.
    int32_t attackTimer = 0;
    // The facing held while the stab lasts.
    CompassDirection attackFacing = CompassDirection::NORTH;
    bool stealthed = false;
    // Steps left during which stealth is impossible.
    int32_t exposedTimer = 0;

    PlayerSpyModel(DungeonRoomStateModel* roomState, CompassDirection facing, Vector2f position);
    static std::unique_ptr<PlayerSpyModel> create(DungeonRoomStateModel* roomState,
                                                  CompassDirection facing, Vector2f position) {
        return std::make_unique<PlayerSpyModel>(roomState, facing, position);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    bool hidden() const override { return stealthed; }
    void visitFields(StateFieldVisitor& visitor) override;
    void update() override;
    bool atRest() const override;
    // Stabs unless a stab or the invulnerability after a hit is still running; a stab from
    // stealth does the stealth damage and reveals the Spy.
    void startAttack() override;
    // Toggles stealth.
    void startSpecialAction() override;
    SpecialStatus specialStatus() const override;
    // Seen by an enemy: stealth ends and cannot be entered again for a while.
    void spotted(EnemyModel* enemy) override;
    void takeDamage(int32_t damage, CompassDirection from) override;
    // Sneaks, unless exposed or stabbing.
    virtual void enterStealth();
    virtual void exitStealth();

  protected:
    PlayerSpyModel(const PlayerSpyModel& source);

  private:
    // Keeps the speed limit in line with the rank.
    bool rankUp(Atom eventID, void* eventData);
    float currentMaxSpeed() const;
};
