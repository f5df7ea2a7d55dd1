#pragma once

#include <optional>

#include "game/runs/RunRecorder.h"

#include <vector>

#include <memory>

#include "game/screens/MenuScreenState.h"

// The first screen: "Start game", "Instructions", "Preferences", "Records" and "Quit", and on
// top "Continue" when a game was left that can be continued (not with a recorded input session
// loaded, where "Start game" plays it back with the class it was recorded with).
class GLTexture;

class SplashScreenState : public MenuScreenState {
  public:
    enum class Choice { CONTINUE, START_GAME, INSTRUCTIONS, PREFERENCES, RECORDS, QUIT };

    static std::unique_ptr<SplashScreenState> create(GameSession* session);
    explicit SplashScreenState(GameSession* session);

    void activate() override;
    void deactivate() override;
    // "Continue" transitions "continue_game", "Start game" "start_game" (or "start_playback"
    // with an input session loaded), the others "instructions", "preferences" and "records".
    // "Quit" asks first: it ends the process with status 0 only when chosen twice in a row, and
    // so does Escape (-1).
    void selectItem(int32_t index) override;

    const std::vector<Choice>& choices() const { return choices_; }

    // What item `index` says: "Continue" names the saved game's class, room and time, and an
    // armed "Start game" asks whether to replace it.
    std::string labelOf(int32_t index) const;
    // The picture behind the menu in the figures look.
    static constexpr const char* TITLE_PICTURE = "textures/title.json";

  protected:
    bool itemNeedsConfirmation(int32_t index) const override;
    int32_t backItem() const override;
    void draw() override;
    int32_t itemAtHeight(float y) const override;

  private:
    void updateItems();
    float itemHeight(int32_t index) const;
    int32_t indexOf(Choice choice) const;

    // The title picture behind the menu, in the figures look; null otherwise.
    void drawTitlePicture() const;

    std::vector<Choice> choices_;
    std::optional<RunRecorder::SaveSummary> saved_;
    bool recordsChecked_ = false;
    GLTexture* titlePicture_ = nullptr;
};
