#pragma once

#include <cstdint>
#include <memory>

#include "game/view/GameObjectView.h"

class SwordSwingModel;

// A sword swing: the white band the blade swept between the last two trail updates.
//
// The band changes every frame, so it is drawn straight from memory (see HealthBar).
class SwordSwingView : public GameObjectView {
  public:
    // The swing's step count when the band last moved on.
    int32_t lastStep = 0;
    // Leading and trailing edge of the band, radians from the swinger's right.
    float currentAngle = 0.0f;
    float previousAngle = 0.0f;

    explicit SwordSwingView(SwordSwingModel* swing);
    static std::unique_ptr<SwordSwingView> create(SwordSwingModel* swing) {
        return std::make_unique<SwordSwingView>(swing);
    }

    void draw(double interval, const Matrix& viewMatrix) override;

    static constexpr int VERTEX_COUNT = 12;
};
