#pragma once

#include <cstdint>
#include <memory>

#include "game/view/GLBufferObject.h"
#include "game/view/HealthBar.h"
#include "game/view/MovingEntityView.h"

class EnemyModel;

// An enemy: a disc in the colours of its kind and rank, with its kind's marker on top (a shield,
// a barrel, a chevron), paler while hurt, a health bar above it, and the positioned sounds of its
// attacks, hits and death. An enemy open to blows (a boss that lowers its guard, a stunned
// charger, a lowered shield) shows a cyan rim with a beating ring while it lasts, and a boss
// calls out ("boss_vulnerable") when it starts. In the figures look the disc is the kind's figure,
// walking, winding up, flinching and opening as the enemy does; a boss's is twice the size and
// rises into the room as it opens.
class EnemyView : public MovingEntityView {
  public:
    // The colour of an enemy open to blows.
    static constexpr uint32_t OPEN_COLOR = 0x3FE0FFFF;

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

    // A boss whose guard is down, or an ordinary kind in a moment of weakness.
    bool openToBlows() const;

    // Seconds an attack shows on the figure, and a boss's entrance as its room opens.
    static constexpr double ATTACK_SECONDS = 0.3;
    static constexpr double ENTRANCE_SECONDS = 1.25;
    // The figure's frame now, from the enemy's state and what it did last.
    FigureSheet::Frame figureFrame();
    // How far a boss's entrance has come, 0 to 1; 1 for everyone else.
    float entranceProgress() const;

  private:
    EnemyModel* enemy() const;
    void drawMarker(const Matrix& matrix) const;
    void drawFigure(const Matrix& matrix);
    // How far round the figure its open ring lies.
    float figureRadius() const;
    void noteAttack();
    static bool attacked(Atom eventID, void* eventData, void* context);
    static bool shot(Atom eventID, void* eventData, void* context);
    static bool rushed(Atom eventID, void* eventData, void* context);
    static bool exposed(Atom eventID, void* eventData, void* context);
    static bool hit(Atom eventID, void* eventData, void* context);
    static bool died(Atom eventID, void* eventData, void* context);

    GLsizei markerIndexCount_ = 0;
    // When the enemy last lowered its guard, and last attacked (negative before then).
    double openSince_ = 0.0;
    double lastAttack_ = -1.0;
    bool wasOpen_ = false;
};
