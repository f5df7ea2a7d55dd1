#pragma once

#include <cstdint>
#include <memory>

#include "game/view/GLBufferObject.h"
#include "game/view/HealthBar.h"
#include "game/view/MovingEntityView.h"

class EnemyModel;

// An enemy: a disc in the colours of its kind and rank, with its kind's marker on top (a shield,
// a barrel, a chevron), pale gold while it is open to blows, paler while hurt, a health bar above
// it, and the positioned sounds of its attacks, hits and death.
class EnemyView : public MovingEntityView {
  public:
    HealthBar healthBar;
    // The kind's marker, triangles in the enemy's own frame (+y ahead); empty for the kinds
    // told apart by colour alone.
    GLBufferObject markerVertexBuffer;
    GLBufferObject markerIndexBuffer;

    explicit EnemyView(EnemyModel* enemy);
    static std::unique_ptr<EnemyView> create(EnemyModel* enemy) {
        return std::make_unique<EnemyView>(enemy);
    }
    ~EnemyView() override;

    // Chooses fillColor and outlineColor from the enemy's kind, rank and state.
    void updateColors();
    // The marker's colour, and whether it shows now (a lowered shield does not).
    uint32_t markerColor() const;
    bool markerVisible() const;

    void draw(double interval, const Matrix& viewMatrix) override;

  private:
    EnemyModel* enemy() const;
    void drawMarker(const Matrix& matrix) const;
    static bool attacked(Atom eventID, void* eventData, void* context);
    static bool shot(Atom eventID, void* eventData, void* context);
    static bool rushed(Atom eventID, void* eventData, void* context);
    static bool exposed(Atom eventID, void* eventData, void* context);
    static bool hit(Atom eventID, void* eventData, void* context);
    static bool died(Atom eventID, void* eventData, void* context);

    GLsizei markerIndexCount_ = 0;
};
