#pragma once

#include <memory>

#include "game/screens/MenuScreenState.h"

// The settings page: fullscreen, sound and music switches, the way to the control
// configuration, and "Done". Each switch takes effect and is saved at once.
class PreferencesState : public MenuScreenState {
  public:
    static std::unique_ptr<PreferencesState> create(GameSession* session);
    explicit PreferencesState(GameSession* session);

    // 0 to 2 toggle "fullscreen", "play_sound", "play_music"; 3 "configure_controls"; 4 and -1
    // "done", leaving the selection on the first item for next time.
    void selectItem(int32_t index) override;

  protected:
    void draw() override;
    int32_t itemAtHeight(float y) const override;
};
