// Reads arbitrary text as a room file of the dungeon's level designers; a room that reads is
// checked as a dungeon of its own, and the first line, read as a dungeon list, is read as well.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content/DungeonPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<RoomProblem> problems;
    DungeonPlan plan;
    plan.listFile = "dungeon.txt";
    RoomFile room;
    if (RoomFile::parse("fuzz.room", text, room, problems)) {
        plan.rooms.push_back(room);
        plan.check(problems);
    }
    std::vector<std::string> names;
    DungeonPlan::parseList("dungeon.txt", text.substr(0, text.find('\n')), names, problems);
    for (const RoomProblem& problem : problems) {
        problem.text();
    }
    return 0;
}
