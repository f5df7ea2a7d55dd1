#pragma once

#include <memory>

#include "game/screens/MenuScreenState.h"

// The first screen: "Start game", "Instructions", "Preferences" and "Quit". With a recorded
// input session loaded, "Start game" plays it back with the class it was recorded with.
class SplashScreenState : public MenuScreenState {
  public:
    static std::unique_ptr<SplashScreenState> create(GameSession* session);
    explicit SplashScreenState(GameSession* session);

    // 0 start (transition "start_game", or "start_playback" with an input session loaded),
    // 1 "instructions", 2 "preferences", 3 and -1 end the process with status 0. "Quit" asks
    // first: it ends the process only when chosen twice in a row, and so does Escape.
    void selectItem(int32_t index) override;

  protected:
    bool itemNeedsConfirmation(int32_t index) const override;
    int32_t backItem() const override;
    void draw() override;
    int32_t itemAtHeight(float y) const override;
};
