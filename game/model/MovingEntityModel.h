#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2f.h"
#include "game/model/CompassDirection.h"
#include "game/model/GameObjectModel.h"

// What every creature shares: a box swept from step to step, eight-way steering with
// acceleration, braking and a per-axis speed limit, a facing that keeps diagonals for a short
// grace time after a key is released, and the default answer to contacts (slide along walls
// and closed doors, share normal velocity with other creatures).
class MovingEntityModel : public GameObjectModel {
  public:
    // Steps after a release during which the released axis still counts for a diagonal facing.
    static constexpr int32_t RELEASE_GRACE_STEPS = 10;

    static constexpr float DEFAULT_RADIUS = 0.4375f;
    static constexpr float DEFAULT_ACCELERATION = 0.001f;
    static constexpr float DEFAULT_DECELERATION = 0.002f;
    static constexpr float DEFAULT_MAX_SPEED = 0.01f;
    static constexpr float DEFAULT_INERTIA = 0.5f;

    // Centre at the start of the current (sub-)step.
    Vector2f lastPosition;
    // Centre at the end of the step; views draw here.
    Vector2f position;
    // Tiles per step.
    Vector2f velocity;
    CompassDirection facing = CompassDirection::NORTH;
    // Steering input per axis: −1, 0 or +1 (left/down, none, right/up).
    int32_t moveX = 0;
    int32_t moveY = 0;
    // The two parts of a diagonal facing.
    int32_t faceX = 0;
    int32_t faceY = 0;
    // Steps left after a release during which faceX / faceY still count.
    int32_t releaseTimerX = 0;
    int32_t releaseTimerY = 0;
    // Half the side of the square collision box.
    float radius = DEFAULT_RADIUS;
    // Speed gained per step on an axis with input.
    float acceleration = DEFAULT_ACCELERATION;
    // Speed lost per step on an axis without input, or with input against the motion.
    float deceleration = DEFAULT_DECELERATION;
    // Limit of the speed on each axis separately.
    float maxSpeed = DEFAULT_MAX_SPEED;
    // Share of its own normal velocity the entity keeps when it meets another creature.
    float inertia = DEFAULT_INERTIA;

    explicit MovingEntityModel(DungeonRoomStateModel* roomState);
    static std::unique_ptr<MovingEntityModel> create(DungeonRoomStateModel* roomState) {
        return std::make_unique<MovingEntityModel>(roomState);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    void update() override;
    // True exactly when there is no steering input and the velocity is zero.
    bool atRest() const override;
    Rect4f roughBounds() override;
    CollisionGeometry collisionGeometry() override;
    // Meets players, enemies, sword swings and projectiles.
    bool wouldCollide(const GameObjectModel& other) const override;
    // Moves to the point of contact, lets collisionInternal change the velocity, then travels
    // the rest of the sub-step with the new velocity.
    void collision(const GameObjectModel* other, CollisionRecord record, float timeslice) override;
    void interpolate(float time) override;
    // Moves out by `offset` and stops moving into the obstacle.
    void separate(Vector2f offset, const GameObjectModel* obstacle) override;

    // Changes the velocity in answer to a contact: walls and doors remove the normal component,
    // creatures share their normal velocities by `inertia`, anything else changes nothing.
    virtual void collisionInternal(const GameObjectModel* other, CollisionRecord record,
                                   float timeslice);
    // The most recently pressed direction of an axis wins.
    virtual void startMovingLeft();
    virtual void startMovingRight();
    virtual void startMovingDown();
    virtual void startMovingUp();
    // Releasing a direction that is not the active one of its axis changes nothing.
    virtual void stopMovingLeft();
    virtual void stopMovingRight();
    virtual void stopMovingDown();
    virtual void stopMovingUp();
    virtual void stopMoving();

  protected:
    // Copies the motion and steering state; radius, acceleration, deceleration, maxSpeed and
    // inertia are reset to the defaults above, and subclasses set their own values again.
    MovingEntityModel(const MovingEntityModel& source);

  private:
    void startMovingX(int32_t direction);
    void startMovingY(int32_t direction);
    void stopMovingX(int32_t direction);
    void stopMovingY(int32_t direction);
};
