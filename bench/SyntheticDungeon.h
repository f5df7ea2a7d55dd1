#pragma once

// Dungeons larger than the shipped one, made of the shipped room files: copies of the whole
// dungeon chained one after the other, the exit that ends one copy leading to the start of the
// next. The copies after the first are listed last first, so that a walk through the list in
// its order meets each copy's rooms only after it has passed them.

#include <string>
#include <vector>

#include "tools/content/DungeonPlan.h"

namespace SyntheticDungeon {

// The shipped dungeon's room files, read from the checkout; false (with the problems) when they
// cannot be read.
inline bool shipped(DungeonPlan& plan, std::vector<RoomProblem>& problems) {
    return DungeonPlan::load(std::string(DRIFTMOOR_SOURCE_DIR) + "/tools/content/rooms", plan,
                             problems);
}

// At least `rooms` rooms: as many copies of `dungeon` as that takes.
inline DungeonPlan chained(const DungeonPlan& dungeon, size_t rooms) {
    const size_t perCopy = dungeon.rooms.size();
    const size_t copies = perCopy == 0 ? 0 : (rooms + perCopy - 1) / perCopy;
    auto suffix = [](size_t copy) {
        return copy == 0 ? std::string() : "_" + std::to_string(copy);
    };
    DungeonPlan plan;
    plan.listFile = dungeon.listFile;
    std::vector<size_t> order;
    for (size_t copy = 0; copy < copies; copy++) {
        order.push_back(copy == 0 ? 0 : copies - copy);
    }
    for (size_t copy : order) {
        for (const RoomFile& original : dungeon.rooms) {
            RoomFile room = original;
            room.name += suffix(copy);
            room.file += suffix(copy);
            for (ExitLine& exit : room.exits) {
                exit.name += suffix(copy);
                if (!exit.target.empty()) {
                    exit.target += suffix(copy);
                } else if (copy + 1 < copies) {
                    exit.target = dungeon.rooms.front().name + suffix(copy + 1);
                    exit.arrival = '1';
                }
            }
            plan.rooms.push_back(std::move(room));
        }
    }
    return plan;
}

}  // namespace SyntheticDungeon
