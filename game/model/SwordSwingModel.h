#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2f.h"
#include "game/model/CompassDirection.h"
#include "game/model/GameObjectModel.h"
#include "game/model/MovingEntityModel.h"

// A blade that sweeps an arc in front of its owner, from the owner's right through the front to
// its left, easing in and out over `duration` steps, and hurts whatever of the opposite side it
// crosses. It follows its owner while the swing lasts and is removed with it.
class SwordSwingModel : public GameObjectModel {
  public:
    // Steps since the swing began.
    int32_t stepCount = 0;
    // Eased progress of the sweep, 0 to 1.
    float progress = 0.0f;
    // The swinging creature (not owned); null once it has been destroyed.
    MovingEntityModel* owner = nullptr;
    // The owner's centre and facing, refreshed from the owner while it exists.
    Vector2f position;
    CompassDirection facing = CompassDirection::NORTH;
    // True for an enemy's swing (it meets players), false for the player's (it meets enemies).
    bool hurtsPlayer = false;
    // Health taken from the creature hit.
    int32_t damage = 0;
    // Speed given to the creature hit, along the swinger's facing.
    float knockback = 0.0f;
    // Distance of the blade's inner end from the centre.
    float innerRadius = 0.0f;
    // Forward distance of the blade's tip; its sideways distance is reach × widthScale.
    float reach = 0.0f;
    float widthScale = 0.0f;
    // Steps the swing lasts.
    int32_t duration = 0;

    SwordSwingModel(DungeonRoomStateModel* roomState, MovingEntityModel* owner, bool hurtsPlayer,
                    int32_t damage, int32_t duration, float knockback, float innerRadius,
                    float reach, float widthScale);
    static std::unique_ptr<SwordSwingModel> create(DungeonRoomStateModel* roomState,
                                                   MovingEntityModel* owner, bool hurtsPlayer,
                                                   int32_t damage, int32_t duration,
                                                   float knockback, float innerRadius, float reach,
                                                   float widthScale) {
        return std::make_unique<SwordSwingModel>(roomState, owner, hurtsPlayer, damage, duration,
                                                 knockback, innerRadius, reach, widthScale);
    }
    ~SwordSwingModel() override;

    // A copy with an owner follows (and listens to) the same owner.
    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    // Advances the sweep; the swing is marked for removal once stepCount exceeds duration.
    void update() override;
    bool atRest() const override { return false; }
    // Bounds of the whole rectangle the blade can reach in front of the owner.
    Rect4f roughBounds() override;
    // The blade from its inner end to its tip, pushing what it hits along the facing.
    CollisionGeometry collisionGeometry() override;
    // Meets players when it hurts players, enemies when it does not, nothing else.
    bool wouldCollide(const GameObjectModel& other) const override;

  protected:
    SwordSwingModel(const SwordSwingModel& source);

  private:
    bool ownerDisposed(Atom eventID, void* eventData);
    void followOwner();
    // Places the owner-relative point (u to the right, v ahead along facingVector) in the room.
    Vector2f place(Vector2f facingVector, float u, float v) const;
};
