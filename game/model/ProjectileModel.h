#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2f.h"
#include "game/model/AttackSource.h"
#include "game/model/GameObjectModel.h"

// Dispatched (no data) when a shot hits a wall tile or a dungeon door.
inline const Atom PROJECTILE_EVENT_SHOT_STOPPED_WALL =
    Atom::fromString("PROJECTILE_EVENT_SHOT_STOPPED_WALL");

// A small box flying in a straight line at constant speed until it hits a wall, a door, a room
// exit or a creature of the opposite side, or until it has flown its range.
class ProjectileModel : public GameObjectModel {
  public:
    static constexpr float RADIUS = 0.125f;

    // Centre at the start of the current (sub-)step.
    Vector2f lastPosition;
    // Centre at the end of the step; views draw here.
    Vector2f position;
    // Unit vector of flight.
    Vector2f direction;
    // Half the side of the square box.
    float radius = RADIUS;
    // Distance flown per step.
    float speed = 0.0f;
    // The shot vanishes once distanceTravelled reaches it.
    float range = 0.0f;
    float distanceTravelled = 0.0f;
    // True for enemy shots (they meet players), false for the player's (they meet enemies).
    bool hurtsPlayer = false;
    // Health taken from the creature hit.
    int32_t damage = 0;
    // The creature hit gets the velocity direction × knockback.
    float knockback = 0.0f;
    // The enemy that fired it, for the views; none for the player's shots. Not part of the
    // state hash: nothing in the simulation depends on it.
    AttackSource shooter;

    ProjectileModel(DungeonRoomStateModel* roomState, bool hurtsPlayer, int32_t damage,
                    Vector2f position, Vector2f direction, float speed, float range,
                    float knockback);
    static std::unique_ptr<ProjectileModel> create(DungeonRoomStateModel* roomState,
                                                   bool hurtsPlayer, int32_t damage,
                                                   Vector2f position, Vector2f direction,
                                                   float speed, float range, float knockback) {
        return std::make_unique<ProjectileModel>(roomState, hurtsPlayer, damage, position,
                                                 direction, speed, range, knockback);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    // Flies one step; marked for removal once it has flown its range.
    void update() override;
    bool atRest() const override { return false; }
    Rect4f roughBounds() override;
    CollisionGeometry collisionGeometry() override;
    // Nothing once marked; players when it hurts players, enemies when it does not; doors and
    // room exits always. Wall tiles are always met.
    bool wouldCollide(const GameObjectModel& other) const override;
    // Stops the shot where it struck; walls and doors announce it.
    void collision(const GameObjectModel* other, CollisionRecord record, float timeslice) override;
    void interpolate(float time) override;
    // A shot found inside a wall or a door struck it: it stops at the obstacle's face.
    void separate(Vector2f offset, const GameObjectModel* obstacle) override;

  protected:
    ProjectileModel(const ProjectileModel& source) = default;
};
