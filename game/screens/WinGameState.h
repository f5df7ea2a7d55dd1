#pragma once

#include <memory>

#include "game/screens/GameSession.h"
#include "game/screens/MenuScreenState.h"

// Shown when the dungeon is complete: "You win!", the run's time (and whether it is a new best),
// and "Done", which returns to the splash menu.
class WinGameState : public MenuScreenState {
  public:
    static std::unique_ptr<WinGameState> create(GameSession* session);
    explicit WinGameState(GameSession* session);

    // Any item: "done".
    void selectItem(int32_t index) override;

    // "Time m:ss.cc", with the speed when the run was played slower than real time.
    static std::string timeLine(const GameSession::RunSummary& run);

  protected:
    void draw() override;
    // Any button anywhere: "done", silently.
    bool mouseDown(Atom eventID, void* eventData) override;
};
