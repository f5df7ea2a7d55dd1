#pragma once

#include <memory>

#include "game/view/KeySymbols.h"
#include "game/view/TexturedQuadView.h"

class DungeonKeyModel;

// A key gem, tinted in the colour of the doors it opens, with the symbol of that colour on it.
class DungeonKeyView : public TexturedQuadView {
  public:
    DungeonKeyView(DungeonKeyModel* key, ResourceManager* resourceManager);
    static std::unique_ptr<DungeonKeyView> create(DungeonKeyModel* key,
                                                  ResourceManager* resourceManager) {
        return std::make_unique<DungeonKeyView>(key, resourceManager);
    }

    void draw(double interval, const Matrix& viewMatrix) override;

    static constexpr const char* TEXTURE_NAME = "textures/gem.json";
    // The gem's rectangle in the texture, and its half size in the room.
    static constexpr float S0 = 0.015625f, S1 = 0.5f, T0 = 0.03125f, T1 = 0.984375f;
    static constexpr float HALF_WIDTH = 0.21875f, HALF_HEIGHT = 0.4375f;
    static constexpr float SYMBOL_HALF_SIZE = 0.17f;

  protected:
    Vector2f anchor() const override;

  private:
    KeySymbols symbols_;
};
