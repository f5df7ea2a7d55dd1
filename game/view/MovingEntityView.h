#pragma once

#include <cstdint>
#include <memory>

#include "game/view/GLBufferObject.h"
#include "game/view/GameObjectView.h"

class MovingEntityModel;

// A creature drawn as a flat disc with a darker rim and a small pointer on the side it faces.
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

  protected:
    MovingEntityModel* entity() const;
    // The view matrix moved to the entity's centre and turned to its facing (+y ahead).
    Matrix entityMatrix(const Matrix& viewMatrix) const;
    // The disc in the fill and outline colours, with whatever blending is in force.
    void drawDisc(const Matrix& entityMatrix) const;
    // A ring around the centre from radius `inner` to `outer` in one colour (0xRRGGBBAA), with
    // whatever blending is in force.
    static void drawRing(const Matrix& entityMatrix, float inner, float outer, uint32_t color);
};
