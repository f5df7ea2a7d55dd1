#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2f.h"
#include "game/view/FigureDrawer.h"
#include "game/view/GLBufferObject.h"
#include "game/view/GameObjectView.h"

class MovingEntityModel;

// A creature drawn as a flat disc with a darker rim and a small pointer on the side it faces, or,
// in the figures look, as its painted figure turned to its facing.
class MovingEntityView : public GameObjectView {
  public:
    GLBufferObject vertexBuffer;
    GLBufferObject indexBuffer;
    uint32_t fillColor = 0xFFFFFFFF;
    uint32_t outlineColor = 0xBFBFBFFF;

    explicit MovingEntityView(MovingEntityModel* entity);
    static std::unique_ptr<MovingEntityView> create(MovingEntityModel* entity) {
        return std::make_unique<MovingEntityView>(entity);
    }

    void draw(double interval, const Matrix& viewMatrix) override;

    // Vertexes of the inner disc, the rim and the pointer; indexes of each part.
    static constexpr int SEGMENTS = 32;
    static constexpr int VERTEX_COUNT = 2 * SEGMENTS + 3;
    static constexpr int FILL_INDEX_COUNT = 3 * (SEGMENTS - 2);
    static constexpr int OUTLINE_INDEX_COUNT = 6 * SEGMENTS + 3;

    // Draws the creature as `figure` from now on; null (or a figure that is not ready) draws
    // the disc.
    void showFigure(std::unique_ptr<FigureDrawer> figure);
    const FigureDrawer* figure() const { return figure_.get(); }

    // Tiles walked for one round of the walking frames.
    static constexpr float STRIDE = 1.25f;

  protected:
    MovingEntityModel* entity() const;
    // The view matrix moved to the entity's centre and turned to its facing (+y ahead).
    Matrix entityMatrix(const Matrix& viewMatrix) const;
    // The disc in the fill and outline colours, with whatever blending is in force.
    void drawDisc(const Matrix& entityMatrix) const;
    // A ring around the centre from radius `inner` to `outer` in one colour (0xRRGGBBAA), with
    // whatever blending is in force.
    static void drawRing(const Matrix& entityMatrix, float inner, float outer, uint32_t color);
    // The walking frame for the way walked since the last frame drawn, or the standing one
    // when the creature stands still; call once a frame.
    FigureSheet::Frame walkFrame();

    std::unique_ptr<FigureDrawer> figure_;
    // Seconds of view time drawn.
    double time_ = 0.0;

  private:
    float walked_ = 0.0f;
    Vector2f lastSeen_;
    bool seen_ = false;
};
