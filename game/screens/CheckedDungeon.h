#pragma once

#include "game/model/DungeonProblem.h"

class DungeonModel;
class ResourceManager;

// The dungeon the gameplay screen plays: checked first, then referenced from the resource manager
// (and released with this) when the check found no error. A dungeon with a broken room, an exit
// into nowhere or a start inside a wall is not played: every problem the check finds is printed
// ("Error: ...", "Warning: ..."), and the first error is kept to be shown.
class CheckedDungeon {
  public:
    CheckedDungeon(ResourceManager& resourceManager, const char* name);
    ~CheckedDungeon();
    CheckedDungeon(const CheckedDungeon&) = delete;
    CheckedDungeon& operator=(const CheckedDungeon&) = delete;

    // Null when the check found an error or the dungeon could not be loaded.
    DungeonModel* model() const { return model_; }
    // Empty (no reason) when the check found none.
    const DungeonProblem& firstError() const { return firstError_; }

  private:
    ResourceManager& resourceManager_;
    const char* name_;
    DungeonModel* model_ = nullptr;
    DungeonProblem firstError_;
};
