#pragma once

#include <memory>

#include "game/runs/RunRecords.h"
#include "game/screens/MenuScreenState.h"

// The best times of every class in the dungeon played: each class's best whole run with its
// date, and the best time possible (the sum of its best room times). Choosing a class with a
// best run plays that run back (transition "start_playback", as "-playback" does); "Back" and
// Escape return to the splash menu ("back").
class RecordsState : public MenuScreenState {
  public:
    static constexpr int32_t CLASS_COUNT = 5;
    static constexpr int32_t ITEM_BACK = CLASS_COUNT;

    static std::unique_ptr<RecordsState> create(GameSession* session);
    explicit RecordsState(GameSession* session);

    void activate() override;
    void selectItem(int32_t index) override;

    // The line shown for a class.
    std::string lineFor(int32_t playerClass) const;

  protected:
    void draw() override;
    int32_t itemAtHeight(float y) const override;

  private:
    RunRecords records_;
};
