#pragma once

#include <memory>

#include "game/view/TexturedQuadView.h"

class DungeonKeyModel;

// A key gem, tinted in the colour of the doors it opens.
class DungeonKeyView : public TexturedQuadView {
  public:
    DungeonKeyView(DungeonKeyModel* key, ResourceManager* resourceManager);
    static std::unique_ptr<DungeonKeyView> create(DungeonKeyModel* key,
                                                  ResourceManager* resourceManager) {
        return std::make_unique<DungeonKeyView>(key, resourceManager);
    }

  protected:
    Vector2f anchor() const override;
};
