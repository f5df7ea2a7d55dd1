#pragma once

#include <array>
#include <memory>

#include "game/view/TexturedQuadView.h"

class DungeonDoorModel;

// A crystal door in the colour of its key, its picture repeated along its length (turned for
// doors that run up the screen).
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

  protected:
    Vector2f anchor() const override;

  private:
    static bool unlocked(Atom eventID, void* eventData, void* context);
};
