#pragma once

#include <memory>

#include "game/view/HealthBar.h"
#include "game/view/MovingEntityView.h"

class EnemyModel;

// An enemy: a disc in the colours of its kind and rank, paler while hurt, with a health bar
// above it, and the positioned sounds of its attacks, hits and death.
class EnemyView : public MovingEntityView {
  public:
    HealthBar healthBar;

    explicit EnemyView(EnemyModel* enemy);
    static std::unique_ptr<EnemyView> create(EnemyModel* enemy) {
        return std::make_unique<EnemyView>(enemy);
    }
    ~EnemyView() override;

    // Chooses fillColor and outlineColor from the enemy's kind, rank and state.
    void updateColors();

    void draw(double interval, const Matrix& viewMatrix) override;

  private:
    EnemyModel* enemy() const;
    static bool attacked(Atom eventID, void* eventData, void* context);
    static bool shot(Atom eventID, void* eventData, void* context);
    static bool hit(Atom eventID, void* eventData, void* context);
    static bool died(Atom eventID, void* eventData, void* context);
};
