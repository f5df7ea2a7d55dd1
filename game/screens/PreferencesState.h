#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/GameSession.h"
#include "game/screens/MenuScreenState.h"

// The settings page, under its title: a list of options, then "Done". Switches (fullscreen,
// sound, music) flip, levels (the volumes, the game speed) step up and wrap around, and choices
// (smoothing, the look) go to the next one with Return, "attack" or a click; "left" and "right"
// step levels and choices down and up (without wrapping) and set switches off and on. Every change
// is saved at once and takes effect at once, except smoothing, which the window gets when it is
// made: the page then says that it applies from the next start. The list is the table OPTIONS in
// the source; an option is one line there.
class PreferencesState : public MenuScreenState {
  public:
    // How an option changes.
    enum class OptionKind { SWITCH, LEVEL, SMOOTHING, LOOK, SCREEN, DONE };
    struct Option {
        OptionKind kind;
        // Shown before the value ("Sound volume" gives "Sound volume: 80%").
        const char* label;
        // SWITCH: the boolean preference.
        const char* preference = nullptr;
        // LEVEL: the level preference.
        const LevelPreference* level = nullptr;
        // SCREEN: the transition to take.
        const char* transition = nullptr;
        // SWITCH: what else happens once it changed (fullscreen: the window follows).
        void (*apply)(GameSession& session) = nullptr;
    };

    static std::unique_ptr<PreferencesState> create(GameSession* session);
    explicit PreferencesState(GameSession* session);

    // The option at `index` acts as Return on it says above; "Done" and -1 take "done", leaving
    // the selection on the first option for next time.
    void selectItem(int32_t index) override;

    // The options in screen order, "Done" last.
    static const std::vector<Option>& options();
    // The line of option `index` as the page shows it ("Music volume: 60%").
    std::string itemText(int32_t index) const;
    // The height of that line's baseline, and the size of its text.
    float itemHeight(int32_t index) const;
    float itemSize() const;
    // The note under the list: that a changed smoothing applies from the next start; empty
    // otherwise.
    std::string noteText() const;

    static constexpr const char* TITLE = "PREFERENCES";
    static constexpr float TITLE_Y = 0.75f;

  protected:
    void activate() override;
    void deactivate() override;
    void draw() override;
    int32_t itemAtHeight(float y) const override;

  private:
    // "left" and "right" on the selected option.
    bool actionDown(Atom eventID, void* eventData);
    // Changes option `index` by `direction` (+1 up, -1 down), wrapping around when asked.
    void change(int32_t index, int32_t direction, bool wrap);

    // The smoothing the window was made with (read when the page was made, at start-up).
    Settings::Smoothing smoothingAtStart_;
};
