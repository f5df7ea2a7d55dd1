#pragma once

#include <string>

#include "framework/StringUtilities.h"

// One thing wrong with a dungeon's files, as the dungeon check and the loaders report it: the
// file at fault, the field or tile within it, and the reason in words. A warning is something the
// game adjusts or leaves out and goes on; anything else makes the dungeon unplayable.
struct DungeonProblem {
    std::string file;
    // "enemies[2].start.position", "tile (4, 7)"; empty when the reason says where.
    std::string field;
    std::string reason;
    bool warning = false;

    // "FILE: FIELD: REASON" (without the field when there is none).
    std::string line() const {
        std::string text = file.empty() ? std::string() : file + ": ";
        if (!field.empty()) {
            text += field + ": ";
        }
        return escapeControlBytes(text + reason);
    }
};
