#pragma once

#include <memory>

#include "game/view/HealthBar.h"
#include "game/view/MovingEntityView.h"

class EnemyModel;

// An enemy: a disc in the colours of its kind and rank, paler while hurt, with a health bar
// above it, and the positioned sounds of its attacks, hits and death. A boss that lowers its
// guard says so: a call ("boss_vulnerable") and a cyan rim with a beating ring while blows hurt
// it.
class EnemyView : public MovingEntityView {
  public:
    // The colour of a boss open to blows.
    static constexpr uint32_t OPEN_COLOR = 0x3FE0FFFF;

    HealthBar healthBar;

    explicit EnemyView(EnemyModel* enemy);
    static std::unique_ptr<EnemyView> create(EnemyModel* enemy) {
        return std::make_unique<EnemyView>(enemy);
    }
    ~EnemyView() override;

    // Chooses fillColor and outlineColor from the enemy's kind, rank and state.
    void updateColors();

    void draw(double interval, const Matrix& viewMatrix) override;

    // A boss whose guard is down.
    bool openToBlows() const;

  private:
    EnemyModel* enemy() const;
    static bool attacked(Atom eventID, void* eventData, void* context);
    static bool shot(Atom eventID, void* eventData, void* context);
    static bool hit(Atom eventID, void* eventData, void* context);
    static bool died(Atom eventID, void* eventData, void* context);

    // Seconds of view time drawn, and when the boss last lowered its guard.
    double time_ = 0.0;
    double openSince_ = 0.0;
    bool wasOpen_ = false;
};
