#pragma once

#include <memory>

#include "game/screens/MenuScreenState.h"
#include "game/view/GLBufferObject.h"

// The class choice: the five player classes, each with a line about how it plays, and "Back".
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

  protected:
    void draw() override;
    int32_t itemAtHeight(float y) const override;

  private:
    GLBufferObject vertexBuffer_;
    GLBufferObject indexBuffer_;
};
