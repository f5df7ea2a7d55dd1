/*
 * Loads a dungeon only if its check reports no error, and gives back the reference it took when it
 * is destroyed.
 */
#include "game/screens/CheckedDungeon.h"

#include <cstdio>
#include <vector>

#include "framework/ResourceManager.h"
#include "game/content/PNGTileMapDecoder.h"
#include "game/model/DungeonCheck.h"
#include "game/model/DungeonModel.h"

// Keeps the name pointer and not a copy, so the string must outlive this object: the destructor
// uses it again.
CheckedDungeon::CheckedDungeon(ResourceManager& resourceManager, const char* name)
    : resourceManager_(resourceManager), name_(name) {
    const std::vector<DungeonProblem> problems =
        DungeonCheck::check(PNGTileMapDecoder::shared(), name);
    for (const DungeonProblem& problem : problems) {
        std::fprintf(stderr, "%s: %s\n", problem.warning ? "Warning" : "Error",
                     problem.line().c_str());
        // An empty reason means no error is kept yet; warnings do not stop the load.
        if (!problem.warning && firstError_.reason.empty()) {
            firstError_ = problem;
        }
    }
    if (firstError_.reason.empty()) {
        model_ = resourceManager.referenceResource<DungeonModel>("dungeon", name);
    }
}

CheckedDungeon::~CheckedDungeon() {
    if (model_ != nullptr) {
        resourceManager_.releaseResource("dungeon", name_);
    }
}
