#pragma once

#include <array>
#include <memory>
#include <vector>

#include "game/view/KeySymbols.h"
#include "game/view/TexturedQuadView.h"

class DungeonDoorModel;

// A crystal door in the colour of its key, its picture repeated along its length (turned for
// doors that run up the screen), with the symbol of its key once per square of its length.
class DungeonDoorView : public TexturedQuadView {
  public:
    DungeonDoorView(DungeonDoorModel* door, ResourceManager* resourceManager);
    static std::unique_ptr<DungeonDoorView> create(DungeonDoorModel* door,
                                                   ResourceManager* resourceManager) {
        return std::make_unique<DungeonDoorView>(door, resourceManager);
    }
    ~DungeonDoorView() override;

    // The door's rectangle in world units with its picture repeated once per unit of length.
    static std::array<TexturedVertex, 4> doorQuad(const DungeonDoorModel& door);
    // The centres of the door's symbols and their half size: one in the middle of each square
    // along the door, as many as fit whole (at least one).
    static std::vector<Vector2f> symbolCentres(const DungeonDoorModel& door, float* halfSize);

    void draw(double interval, const Matrix& viewMatrix) override;

  protected:
    Vector2f anchor() const override;

  private:
    KeySymbols symbols_;
    static bool unlocked(Atom eventID, void* eventData, void* context);
};
