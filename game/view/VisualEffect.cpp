/*
 * Accumulates drawn time into a progress fraction for effects that have no model.
 */
#include "game/view/VisualEffect.h"

VisualEffect::VisualEffect(double duration, int32_t drawOrder)
    : GameObjectView(nullptr), duration(duration) {
    this->drawOrder = drawOrder;
}

float VisualEffect::advance(double interval) {
    elapsed += interval;
    // For intervals of 0 or more, testing the end first keeps a zero duration out of the division.
    if (elapsed >= duration) {
        finished = true;
        return 1.0f;
    }
    return static_cast<float>(elapsed / duration);
}
