#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/Atom.h"
#include "framework/math/Vector2f.h"
#include "game/model/AttackSource.h"
#include "game/model/CompassDirection.h"
#include "game/model/InventoryModel.h"
#include "game/model/MovingEntityModel.h"
#include "game/model/Rect4f.h"

class EnemyModel;

// Which of the five classes a player is; views choose sprites, colours and sounds by it.
enum PlayerClass : int32_t {
    PLAYER_CLASS_BERSERKER = 0,
    PLAYER_CLASS_RANGER = 1,
    PLAYER_CLASS_SPY = 2,
    PLAYER_CLASS_DUELIST = 3,
    PLAYER_CLASS_SPEEDSTER = 4,
};

class PlayerModel;

// One rank's sword of a class that swings one.
struct PlayerSwing {
    int32_t damage;
    // Steps the swing lasts.
    int32_t duration;
    float knockback;
    float innerRadius;
    float reach;
    float widthScale;
};

// The data of the hit, death, healed and got-key events.
struct PlayerEventData {
    PlayerEventData(PlayerModel* player = nullptr, int32_t value = 0, AttackSource attacker = {})
        : player(player), value(value), attacker(attacker) {}

    PlayerModel* player;
    int32_t value;
    // Hit and death: who dealt the blow (no enemy for a blow that did not come from a swing or a
    // shot).
    AttackSource attacker;
};

// Damage taken, health still above 0; PlayerEventData with the damage.
inline const Atom PLAYER_EVENT_HIT = Atom::fromString("PLAYER_EVENT_HIT");
// Damage brought health to 0 or below; PlayerEventData with the damage.
inline const Atom PLAYER_EVENT_DEATH = Atom::fromString("PLAYER_EVENT_DEATH");
// An apple touched; PlayerEventData with the apple's full amount (not the health gained).
inline const Atom PLAYER_EVENT_HEALED = Atom::fromString("PLAYER_EVENT_HEALED");
// A key touched; PlayerEventData with the key id.
inline const Atom PLAYER_EVENT_GOT_KEY = Atom::fromString("PLAYER_EVENT_GOT_KEY");
// A rank-up gem touched; the data is the PlayerModel*.
inline const Atom PLAYER_EVENT_RANK_UP = Atom::fromString("PLAYER_EVENT_RANK_UP");
// A room exit touched; the data is a pointer to the exit's name (an Atom).
inline const Atom PLAYER_EVENT_EXITED = Atom::fromString("PLAYER_EVENT_EXITED");
// A sword or knife swing started (berserker, duelist, spy); no data.
inline const Atom PLAYER_EVENT_ATTACK = Atom::fromString("PLAYER_EVENT_ATTACK");
// The ranger fired; no data.
inline const Atom PLAYER_EVENT_SHOOT = Atom::fromString("PLAYER_EVENT_SHOOT");
// The ranger locked its aim; no data.
inline const Atom PLAYER_EVENT_RANGER_LOCK = Atom::fromString("PLAYER_EVENT_RANGER_LOCK");
// The speedster started a dash; the data is the PlayerModel*.
inline const Atom PLAYER_EVENT_DASH = Atom::fromString("PLAYER_EVENT_DASH");
// The spy entered stealth; no data.
inline const Atom PLAYER_EVENT_SPY_SNEAK = Atom::fromString("PLAYER_EVENT_SPY_SNEAK");

// The creature the user steers: health, rank, a short invulnerability after every hit, keys,
// and the reactions to everything it can touch. The game plays one of the five classes derived
// from it, which fill in the attack and the special action.
class PlayerModel : public MovingEntityModel {
  public:
    static constexpr float ACCELERATION = 0.00390625f;
    static constexpr float DECELERATION = 0.0078125f;
    static constexpr float MAX_SPEED = 0.046875f;
    static constexpr int32_t STARTING_HEALTH = 20;
    // Steps of protection after a hit.
    static constexpr int32_t INVULNERABLE_STEPS = 20;
    // Rank-up gems a player can take.
    static constexpr int32_t MAX_RANK = 2;

    PlayerClass playerClass = PLAYER_CLASS_BERSERKER;
    // Keys carried.
    std::unique_ptr<InventoryModel> inventory;
    // Rank-up gems taken so far, 0 to MAX_RANK.
    int32_t rank = 0;
    int32_t maxHealth = STARTING_HEALTH;
    // The player dies at 0 or below.
    int32_t health = STARTING_HEALTH;
    // Steps of protection left: enemy swings and shots do not touch the player meanwhile.
    int32_t invulnerableTimer = 0;
    // Set when the player took a room exit in the current step, so it reports only one.
    bool exited = false;
    // The exit the player arrived by, and its landing: the ground from the arrival point to that
    // exit. The player does not take that exit again until it has stepped off the landing, so a
    // direction still held on arrival cannot carry it straight back. None otherwise.
    Atom arrivalExit;
    Rect4f arrivalLanding;

    PlayerModel(DungeonRoomStateModel* roomState, CompassDirection facing, Vector2f position);
    static std::unique_ptr<PlayerModel> create(DungeonRoomStateModel* roomState,
                                               CompassDirection facing, Vector2f position) {
        return std::make_unique<PlayerModel>(roomState, facing, position);
    }

    // Whether the player, touching a room exit on the face whose normal (pointing from the player
    // towards the exit) is `normal`, takes it: only of its own accord, steering into it, and not
    // the exit it arrived by while it stands on that exit's landing. An exit it does not take is
    // a wall to it, so knockback never carries it out of the room.
    bool takesExit(Atom exitName, Vector2f normal) const;
    // Marks `exitName`, whose bounds are `exitBounds`, as the exit the player arrived by, at its
    // current position.
    void arrivedBy(Atom exitName, Rect4f exitBounds);

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    bool consistent() const override { return inventory != nullptr; }
    // Forgets the exit it arrived by once it stands off its landing; then steering and motion,
    // the exit flag clears and the invulnerability runs down.
    void update() override;
    bool atRest() const override;
    bool wouldCollide(const GameObjectModel& other) const override;
    void collisionInternal(const GameObjectModel* other, CollisionRecord record,
                           float timeslice) override;

    // The "attack" and "special" actions going down and up.
    virtual void startAttack() {}
    virtual void startSpecialAction() {}
    virtual void stopAttack() {}
    virtual void stopSpecialAction() {}
    // Called by an enemy that sees the player.
    virtual void spotted(EnemyModel* enemy);
    virtual void knockedBack(Vector2f impulse);
    // Takes `damage` from health and starts the invulnerability; `from` is the side the blow came
    // from. Reports the hit, or the death (marking the player for removal) at 0 health or below.
    virtual void takeDamage(int32_t damage, CompassDirection from);

    // What the class's special action is doing, for the status bar.
    enum class SpecialState : int32_t { NONE, READY, ACTIVE, RECOVERING };
    struct SpecialStatus {
        SpecialState state = SpecialState::NONE;
        // While recovering: the share of the recovery already done, 0 to 1.
        float recovered = 1.0f;
    };
    // NONE for a class without a special action.
    virtual SpecialStatus specialStatus() const { return {}; }

    // What enemies ask of the player, whatever its class.
    // Whether it is hidden, so that an enemy notices it only close up (a spy in stealth).
    virtual bool hidden() const { return false; }
    // What its body does to an enemy it runs into: the damage and the extra push of a dash that
    // can still hurt (a speedster's); no damage otherwise.
    struct BodyBlow {
        int32_t damage = 0;
        float push = 0.0f;
    };
    virtual BodyBlow bodyBlow() const { return {}; }

  protected:
    PlayerModel(const PlayerModel& source);

    // The source of the blow being dealt while collisionInternal calls takeDamage; empty
    // otherwise. Only the event data carry it on.
    AttackSource currentAttacker_;

    // The rank as an index into the classes' rank tables.
    size_t rankIndex() const { return static_cast<size_t>(std::clamp(rank, 0, MAX_RANK)); }
    // Starts a swing of the player's sword with the given damage (it hurts enemies) and adds it
    // to the room.
    void swingSword(const PlayerSwing& swing, int32_t damage);
};
