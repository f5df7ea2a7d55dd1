#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/screens/GameSession.h"
#include "game/screens/MenuScreenState.h"
#include "game/view/FigureDrawer.h"

// What the gameplay screen hands on to the win screen: how the game won went.
struct GameWon {
    // How often the player died on the way.
    uint32_t deaths = 0;
    // The run kept of a game played live; nothing for a playback.
    std::optional<GameSession::RunSummary> run;
};

// Shown when the dungeon is complete: "You win!", how often the player died on the way, how fast
// the run was played when the game-speed assist slowed it, the run's time (and whether it is a
// new best), and "Done", which returns to the splash menu. In the figures look the class's figure
// stands over it all.
class WinGameState : public MenuScreenState {
  public:
    static std::unique_ptr<WinGameState> create(GameSession* session);
    explicit WinGameState(GameSession* session);

    // The line under "You win!" for a game won after `deaths` deaths.
    static std::string deathsLine(uint32_t deaths);

    // Any item: "done".
    void selectItem(int32_t index) override;

    // "Time m:ss.cc", with the speed when the run was played slower than real time.
    static std::string timeLine(const GameSession::RunSummary& run);

    void activate() override;

  protected:
    void deactivate() override;
    void draw() override;
    // Any button anywhere: "done", silently.
    bool mouseDown(Atom eventID, void* eventData) override;

  private:
    GameWon won_;
    std::unique_ptr<FigureDrawer> figure_;
};
