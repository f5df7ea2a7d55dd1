#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/screens/MenuScreenState.h"
#include "game/view/FigureDrawer.h"
#include "game/view/GLBufferObject.h"

// The class choice: the five player classes, each with a line about how it plays, and "Back".
// In the figures look each class also shows its figure beside its name and its numbers (health,
// top speed, special) on the other side.
// The class chosen last is preselected. All its texts are drawn in one batch from two stream
// buffers; it needs a current OpenGL context from creation on.
class ChooseClassState : public MenuScreenState {
  public:
    static std::unique_ptr<ChooseClassState> create(GameSession* session);
    explicit ChooseClassState(GameSession* session);

    // Preselects the session's player class.
    void activate() override;
    // 0 to 4 choose the class, then go into the game ("continue") when the instructions were
    // seen once, or to them first ("instructions"); 5 and -1 go "back".
    void selectItem(int32_t index) override;

    // The numbers beside a class in the figures look: "Health 20", "Speed 5.6 tiles/s",
    // "Special: dash", as the class's model has them.
    static std::vector<std::string> statsLines(int32_t playerClass);

  protected:
    void deactivate() override;
    void draw() override;
    int32_t itemAtHeight(float y) const override;

  private:
    void drawFigures() const;

    GLBufferObject vertexBuffer_;
    GLBufferObject indexBuffer_;
    // The classes' figures while the page shows in the figures look.
    std::vector<std::unique_ptr<FigureDrawer>> figures_;
};
