#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/screens/MenuScreenState.h"
#include "graphics/Color4f.h"

// How to play: the keys bound now, the specials, the enemies, keys and doors, gems, apples,
// pausing and continuing. Shown once on the way from the class choice into the first game ("Play"),
// and from the splash menu whenever asked ("Back"). Showing it records the preference
// "seen_instructions". The keys it names are the ones bound now.
class InstructionsState : public MenuScreenState {
  public:
    static std::unique_ptr<InstructionsState> create(GameSession* session);
    explicit InstructionsState(GameSession* session);

    // 0 records "seen_instructions" and goes on: "start_game" on the way into a game, "back"
    // otherwise. -1 (Escape) does the same when not on the way into a game; on the way into one
    // it goes back to the class choice ("choose_class") without recording anything.
    void selectItem(int32_t index) override;

    struct Line {
        std::string text;
        Color4f color;
    };
    // The page's lines of text, top to bottom, from the bindings of this moment: "Attack with
    // Spacebar, Z or /", or in the warning colour "Attack: no key bound".
    std::vector<Line> lines() const;

  protected:
    void draw() override;
    int32_t itemAtHeight(float y) const override;
};
