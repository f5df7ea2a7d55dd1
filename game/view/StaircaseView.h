#pragma once

#include <memory>

#include "game/view/TexturedQuadView.h"

class StaircaseModel;

// A staircase: the left half of its picture leads down, the right half up.
class StaircaseView : public TexturedQuadView {
  public:
    StaircaseView(StaircaseModel* staircase, ResourceManager* resourceManager);
    static std::unique_ptr<StaircaseView> create(StaircaseModel* staircase,
                                                 ResourceManager* resourceManager) {
        return std::make_unique<StaircaseView>(staircase, resourceManager);
    }

  protected:
    Vector2f anchor() const override;
};
